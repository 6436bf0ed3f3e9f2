// Steady-state cost of one frame of the core loop: 2,000 nodes, 500 behaviours (with
// per-frame work) and 200 live routines. Reports ns per frame and heap allocations per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include "CountingAllocator.h"

using bench::allocations;

namespace {
// Per-frame work that changes a node's rotation on each update: a delta of 1/60 adds 1.5 degrees.
// The angle is never wrapped.
class Spinner : public Behaviour {
public:
    float angle = 0.0f;
    void Update() override {
        angle += 90.0f * Time::deltaTime;
        node()->SetLocalEulerAngles({0.0f, angle, 0.0f});
    }
};

class Blinker : public Behaviour {
public:
    int ticks = 0;
    // Cycles through three kinds of wait: a timed one, one for the next frame and one on a
    // condition. The condition holds whenever it is tested, since ticks starts at 0 and only
    // rises. The lambda captures this, so the component has to outlive its routine.
    Routine Blink() {
        while (true) {
            co_await Wait(0.05f);
            ++ticks;
            co_await NextFrame();
            co_await WaitUntil([this] { return ticks >= 0; });
        }
    }
    void Start() override { StartRoutine(Blink()); }
};
}  // namespace

static void BM_Frame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    Scene& scene = engine.CreateScene("Bench");
    scene.Activate();
    int behaviours = 0, routines = 0;
    // Each group is one node plus nine items, so 200 groups make 2,000 nodes. Items 0, 3 and 6 get
    // a Spinner: 166 groups give 498, and the next group supplies the last two of the 500.
    for (int g = 0; g < 200; ++g) {
        Node* group = scene.CreateNode("Group");
        for (int i = 0; i < 9; ++i) {
            Node* n = scene.CreateNode("Item", group);
            n->mesh.shape = MeshShape::Box;
            if (behaviours < 500 && i % 3 == 0) {
                n->AddComponent<Spinner>();
                ++behaviours;
            }
        }
        if (routines < 200) {
            group->AddComponent<Blinker>();
            ++routines;
        }
    }
    for (int i = 0; i < 120; ++i) engine.Step(1.0f / 60.0f);  // warm up past first-frame work
    long long before = allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        engine.Step(1.0f / 60.0f);
        ++frames;
    }
    // The right side is evaluated before the map entry on the left is created, so that insertion
    // does not add to the count.
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(frames);
    state.counters["routines"] = static_cast<double>(engine.RoutineCount());
    // A fixed number, 200 * (1 + 9); it has to be changed along with the loops above.
    state.counters["nodes"] = 2000;
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
