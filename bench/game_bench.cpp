// One frame of the real game scene at the main menu: the engine step plus building the render
// frame (UI layout, meshes, camera), as the windowed game does before drawing. Reports time
// and heap allocations per frame.
#include <benchmark/benchmark.h>

#include "CountingAllocator.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RenderFrame.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/Prefs.h"
#include "game/core/GameManager.h"
#include "game/core/GameSession.h"
#include "platform/Random.h"

using bench::allocations;

// atOrderScreen: press Play first and measure at the order screen with its cards.
static void MeasureFrame(benchmark::State& state, bool atOrderScreen) {
    Log::SetConsoleEnabled(false);
    Content::SetRoot(CARHOP_CONTENT_DIR);
    std::string loadError;
    auto session = GameSession::Open(std::make_unique<MemoryPrefs>(),
                                     std::make_unique<SeededRandom>(1), &loadError);
    if (!session) {
        state.SkipWithError(loadError.c_str());
        return;
    }
    {
        Engine engine;
        std::string error;
        if (!SceneLoader::LoadScene(engine, "scenes/Main.json", &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        RenderFrame frame;
        if (atOrderScreen && GameManager::instance) {
            engine.Step(1.0f / 60.0f);
            GameManager::instance->PlayBtnPressed();
        }
        // Past the car's arrival and the first layout, so only steady-state work is measured.
        for (int i = 0; i < 60 * 6; ++i) {
            engine.Step(1.0f / 60.0f);
            engine.BuildRenderFrame(frame, 540, 960);
        }
        const long long before = allocations.load();
        long long frames = 0;
        for (auto _ : state) {
            engine.Step(1.0f / 60.0f);
            engine.BuildRenderFrame(frame, 540, 960);
            ++frames;
        }
        state.counters["allocs_per_frame"] =
            static_cast<double>(allocations.load() - before) / static_cast<double>(frames);
        state.counters["meshes"] = static_cast<double>(frame.meshes.size());
        state.counters["ui"] = static_cast<double>(frame.ui.size());
    }
}
static void BM_MainMenuFrame(benchmark::State& state) {
    MeasureFrame(state, false);
}
static void BM_OrderScreenFrame(benchmark::State& state) {
    MeasureFrame(state, true);
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrderScreenFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
