// Cost of one engine frame with 300 dynamic crates on a ground plane plus 100 nodes with a
// trivial behaviour: while the pile drops and settles (reset every three seconds), and once
// everything rests. Reports ns per Engine::Step, heap allocations per step through operator
// new and through Bullet's own allocator, and the physics steps a frame held.
#include <benchmark/benchmark.h>

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include "CountingAllocator.h"

using bench::allocations;
namespace {
// Kept apart from bench::allocations: BulletAlloc calls malloc directly, so memory Bullet takes
// through it never passes operator new and would otherwise go uncounted.
std::atomic<long long> bulletAllocations{0};

// Installed together with BulletFree as a pair. Zero bytes become one, so that null can only mean
// failure.
void* BulletAlloc(std::size_t n) {
    ++bulletAllocations;
    return std::malloc(n ? n : 1);
}
void BulletFree(void* p) {
    std::free(p);
}
}  // namespace

namespace {
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kCrates = 300;
constexpr int kTickers = 100;

class Ticker : public Behaviour {
public:
    long long ticks = 0;
    void Update() override { ++ticks; }
};

// The scene both benchmarks step. crates, bodies and starts are parallel: index i is the same
// crate in all three, which Reset relies on. The pointers are not owned here and are usable only
// while engine lives.
struct Pile {
    Engine engine;
    std::vector<Node*> crates;
    std::vector<Rigidbody*> bodies;
    std::vector<glm::vec3> starts;

    Pile() {
        Scene& scene = engine.CreateScene("Bench");
        scene.Activate();
        Node* ground = scene.CreateNode("Ground");
        // The ground box is 1 thick, so centring it at -0.5 puts its top face at y = 0.
        ground->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {60, 1, 60};
        // Three layers of 10 x 10, a little apart so that they land on each other unevenly.
        for (int i = 0; i < kCrates; ++i) {
            // Splits the index into layer, row and column. Crate 237 is layer 2, row 3, column 7,
            // which places it at x = 2.5 * 1.3 + 0.4 = 3.65, y = 4.2 and z = -1.5 * 1.3 + 0.2 =
            // -1.75.
            const int layer = i / 100, row = (i / 10) % 10, col = i % 10;
            const glm::vec3 p((col - 4.5f) * 1.3f + 0.2f * static_cast<float>(layer),
                              1.0f + 1.6f * static_cast<float>(layer),
                              (row - 4.5f) * 1.3f + 0.1f * static_cast<float>(layer));
            Node* n = scene.CreateNode("Crate");
            n->SetPosition(p);
            n->AddComponent<BoxCollider>();
            bodies.push_back(n->AddComponent<Rigidbody>());
            crates.push_back(n);
            starts.push_back(p);
        }
        for (int i = 0; i < kTickers; ++i) scene.CreateNode("Ticker")->AddComponent<Ticker>();
    }

    // Puts the same bodies back at their starting places instead of building new ones. Velocities
    // are cleared too, or a crate would carry its old motion into the next drop. The quaternion is
    // the identity, as glm takes w first.
    void Reset() {
        for (std::size_t i = 0; i < crates.size(); ++i) {
            crates[i]->SetPosition(starts[i]);
            crates[i]->SetRotation(glm::quat(1, 0, 0, 0));
            bodies[i]->SetVelocity(glm::vec3(0.0f));
            bodies[i]->SetAngularVelocity(glm::vec3(0.0f));
        }
    }

    int Sleeping() const {
        int n = 0;
        for (const Rigidbody* b : bodies) n += b->IsSleeping() ? 1 : 0;
        return n;
    }
};

// Divides the loop's totals by the frame count, which must not be zero. The sleeping and
// touching-pair figures are not averages: they describe the pile as it stands after the last
// frame.
void Report(benchmark::State& state, Pile& pile, long long frames, long long news,
            long long bulletNews, std::uint64_t physicsSteps, double ns) {
    const double f = static_cast<double>(frames);
    state.counters["ns_per_step"] = ns / f;
    state.counters["allocs_per_step"] = static_cast<double>(news) / f;
    state.counters["bullet_allocs_per_step"] = static_cast<double>(bulletNews) / f;
    state.counters["fixed_steps_per_frame"] = static_cast<double>(physicsSteps) / f;
    state.counters["sleeping"] = pile.Sleeping();
    state.counters["touching_pairs"] =
        static_cast<double>(pile.engine.GetSystem<PhysicsWorld>()->TouchingPairCount());
}

// Takes baselines of both allocation counters and the physics step count, runs the loop, and
// passes the differences to Report. The body receives the frame number, starting at 0. Anything it
// does, a Reset included, is part of the measured time and allocations.
template <class Body>
void Measure(benchmark::State& state, Pile& pile, Body body) {
    PhysicsWorld* physics = pile.engine.GetSystem<PhysicsWorld>();
    const long long news0 = allocations.load(), bullet0 = bulletAllocations.load();
    const std::uint64_t steps0 = physics->StepCount();
    long long frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body(frames);
        ++frames;
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    // All differences are taken before Report runs, so filling the counters map does not show up
    // as allocations.
    Report(state, pile, frames, allocations.load() - news0, bulletAllocations.load() - bullet0,
           physics->StepCount() - steps0, ns);
}
}  // namespace

static void BM_PileSettling(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    // Set before the Pile exists, so that the memory its physics takes from Bullet is both
    // allocated and released through this pair.
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    Pile pile;
    // One full drop first, so that pair caches and contact pools have grown to size.
    for (int i = 0; i < 180; ++i) pile.engine.Step(kFrame);
    pile.Reset();
    Measure(state, pile, [&](long long frame) {
        // 180 frames of 1/60 s are three seconds. Frame 0 is left out because the pile was reset
        // just before measuring; the next resets come at frames 180, 360 and so on.
        if (frame > 0 && frame % 180 == 0) pile.Reset();
        pile.engine.Step(kFrame);
    });
}
BENCHMARK(BM_PileSettling)->Unit(benchmark::kMicrosecond);

static void BM_PileResting(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    Pile pile;
    // Stops as soon as all 300 crates sleep, or after 600 frames (ten seconds) at the latest. The
    // "sleeping" counter shows whether the pile really was at rest.
    for (int i = 0; i < 600 && pile.Sleeping() < kCrates; ++i) pile.engine.Step(kFrame);
    Measure(state, pile, [&](long long) { pile.engine.Step(kFrame); });
}
BENCHMARK(BM_PileResting)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
