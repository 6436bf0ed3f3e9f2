// One engine frame of a busy scene: 300 dynamic bodies on a ground plane (dropping, then
// resting) and 100 animators running three-track looping clips, with every engine system
// registered. Reports ns per frame and heap allocations per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

#include "CountingAllocator.h"

using bench::allocations;

namespace {
constexpr const char* kController = R"({
  "states": [ { "name": "Bob", "loop": true, "clip": { "length": 1.5, "tracks": [
    { "path": "", "property": "position", "interpolation": "ease",
      "keys": [ { "t": 0, "v": [0, 0, 0] }, { "t": 0.75, "v": [0, 1, 0] }, { "t": 1.5, "v": [0, 0, 0] } ] },
    { "path": "", "property": "rotation", "keys": [ { "t": 0, "v": [0, 0, 0] }, { "t": 1.5, "v": [0, 360, 0] } ] },
    { "path": "", "property": "color", "keys": [ { "t": 0, "v": "#ff8c42" }, { "t": 1.5, "v": "#5cc46a" } ] } ] } } ] })";

struct Busy {
    Engine engine;
    Busy() {
        Scene& scene = engine.CreateScene("Bench");
        scene.Activate();
        Node* ground = scene.CreateNode("Ground");
        ground->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {60, 1, 60};
        for (int i = 0; i < 300; ++i) {
            Node* n = scene.CreateNode("Crate");
            n->SetPosition(
                {(i % 10 - 4.5f) * 1.3f, 1.0f + 1.6f * (i / 100), (i / 10 % 10 - 4.5f) * 1.3f});
            n->AddComponent<BoxCollider>();
            n->AddComponent<Rigidbody>();
        }
        std::string error;
        auto ctrl = AnimatorController::Parse(nlohmann::json::parse(kController), "bench", &error);
        for (int i = 0; i < 100; ++i) {
            Node* n = scene.CreateNode("Sign");
            n->mesh.shape = MeshShape::Box;
            n->AddComponent<Animator>()->SetController(ctrl);
        }
    }
};

void Run(benchmark::State& state, int warmupFrames) {
    Log::SetConsoleEnabled(false);
    Busy busy;
    for (int i = 0; i < warmupFrames; ++i) busy.engine.Step(1.0f / 60.0f);
    const long long before = allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        busy.engine.Step(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(frames);
}
}  // namespace

// The pile is still falling and colliding during the measured frames.
static void BM_BodiesDroppingWithAnimators(benchmark::State& state) {
    Run(state, 2);
}
// Everything has come to rest; only the animators move.
static void BM_BodiesRestingWithAnimators(benchmark::State& state) {
    Run(state, 60 * 8);
}
BENCHMARK(BM_BodiesDroppingWithAnimators)->Unit(benchmark::kMicrosecond)->Iterations(120);
BENCHMARK(BM_BodiesRestingWithAnimators)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
