// Animators stepping looping clips: time per frame and heap allocations per frame (the
// steady state must not allocate).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <nlohmann/json.hpp>

#include "CountingAllocator.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/testing/TestWorld.h"

using bench::allocations;

namespace {

// A bobbing, turning, colour-cycling prop: three tracks on the node and a child, with an
// event each loop when `withEvents`.
std::string ControllerText(bool withEvents) {
    // The text is spliced in right after the closing bracket of "tracks", still inside the clip
    // object, so it has to bring its own leading comma. The empty string leaves the JSON valid.
    std::string events = withEvents ? R"(, "events": [{"t": 0.7, "method": "Tick"}])" : "";
    return R"({"parameters": [{"name": "busy", "type": "bool"}],
      "states": [{"name": "Idle", "loop": true, "clip": {"length": 1.5, "tracks": [
        {"path": "", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0]},
            {"t": 0.5, "v": [0, 0.4, 0]}, {"t": 1.0, "v": [0, 0.1, 0]}, {"t": 1.5, "v": [0, 0, 0]}]},
        {"path": "Lid", "property": "rotation", "interpolation": "ease", "keys": [
            {"t": 0, "v": [0, 0, 0]}, {"t": 0.75, "v": [0, 180, 0]}, {"t": 1.5, "v": [0, 360, 0]}]},
        {"path": "Lid", "property": "color", "keys": [{"t": 0, "v": "#ff0000"},
            {"t": 0.5, "v": "#00ff00"}, {"t": 1.0, "v": "#0000ff"}, {"t": 1.5, "v": "#ff0000"}]}
      ])" + events +
           R"(}},
      {"name": "Busy", "loop": true}],
      "transitions": [{"from": "Idle", "to": "Busy", "conditions": [{"param": "busy", "equals": true}]},
                      {"from": "Busy", "to": "Idle", "conditions": [{"param": "busy", "equals": false}]}]})";
}

// Target of the clip's event. The string given to Method has to stay equal to the "method" value
// in ControllerText, as the event names its target by text only.
class Ticker : public Behaviour {
public:
    static void Describe(Fields<Ticker>& f) { f.Method("Tick", &Ticker::Tick); }
    void Tick() { ++ticks; }
    long ticks = 0;
};
CARHOP_REGISTER_COMPONENT(Ticker);

// Builds the animated props shared by both benchmarks. The number of props comes from the
// argument, not from the type's name. All setup happens in the constructor, so a caller that reads
// the allocation counter afterwards leaves it out of the result.
struct Scene100 {
    explicit Scene100(int count, bool withEvents) {
        std::string error;
        auto ctrl = AnimatorController::Parse(nlohmann::json::parse(ControllerText(withEvents)),
                                              "bench.controller.json", &error);
        // The constructor has no benchmark state to mark as skipped, so a controller that does not
        // parse ends the process after logging the reason.
        if (!ctrl) {
            Log::Error(error);
            std::abort();
        }
        for (int i = 0; i < count; ++i) {
            Node* n = world.CreateNode("Prop" + std::to_string(i));
            // The child's name has to match the "Lid" path of the rotation and color tracks.
            n->AddChild("Lid")->mesh.shape = MeshShape::Box;
            n->AddComponent<Ticker>();
            auto* a = n->AddComponent<Animator>();
            a->SetController(ctrl);
            // Spreads the start offsets evenly over 0 up to just below 1, so the props do not all
            // start at the same point: with 100 props, number 25 passes 0.25. Both operands are
            // cast because integer division would give 0 for each prop.
            a->Play("Idle", static_cast<float>(i) / static_cast<float>(count));
        }
        world.Step(240);  // past every first-time cost
    }
    TestWorld world;
};

// Turns totals into a per-frame figure; zero frames divide by 1 instead of 0. The animator count
// is read back from the benchmark's argument, so each caller must be registered with an Arg.
void Report(benchmark::State& state, long long allocs, long long frames) {
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(frames ? frames : 1));
    state.counters["animators"] = static_cast<double>(state.range(0));
}

// The whole frame loop with only animators in it.
void BM_EngineFrameWithAnimators(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Scene100 s(static_cast<int>(state.range(0)), false);
    // Read after the scene is built and warmed up, so only the loop below counts.
    const long long before = allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        s.world.engine.Step(1.0f / 60.0f);
        ++frames;
    }
    // The counter is read while the arguments are evaluated, before Report inserts its entries
    // into the counters map, so those insertions are not counted.
    Report(state, allocations.load() - before, frames);
}
BENCHMARK(BM_EngineFrameWithAnimators)->Arg(100);

// The animation phase alone, with one event per loop per animator.
void BM_AnimationPhaseWithEvents(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Scene100 s(static_cast<int>(state.range(0)), true);
    // Looked up once, outside the timed loop. Calling Animate directly keeps the rest of the
    // engine's frame out of the figure. With a clip length of 1.5 and steps of 1/60, a loop takes
    // 90 frames, so 100 animators raise about 1.1 events per frame on average.
    auto* system = s.world.engine.GetSystem<AnimationSystem>();
    const long long before = allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        system->Animate(1.0f / 60.0f);
        ++frames;
    }
    Report(state, allocations.load() - before, frames);
}
BENCHMARK(BM_AnimationPhaseWithEvents)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
