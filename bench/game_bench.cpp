// One frame of the real game scene at the main menu, at the order screen and at a kitchen
// counter in the middle of a portion: the engine step plus building the render frame (UI
// layout, meshes, camera), as the windowed game does before drawing. Reports time and heap
// allocations per frame.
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
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/orders/OrderHandler.h"
#include "platform/Random.h"

using bench::allocations;

enum class Where { MainMenu, OrderScreen, Kitchen };

// The kitchen takes a donut line (Caramel Swirl: ring, glaze, drizzle) straight from the order
// screen; once the camera rests at the counter the portion's dish is spawned, so the counter
// is mid-portion with its preview up.
static bool ToCounter(Engine& engine, RenderFrame& frame) {
    OrderHandler* oh = OrderHandler::instance;
    DishMachinesHandler* kitchen = DishMachinesHandler::instance;
    if (!oh || !kitchen) return false;
    OrderMenu line;
    line.myCode = DishCode::Don;
    line.elementName = "DonutCounter";
    line.orderedVariants = {{5, 2}};
    oh->menuList = {line};
    GameManager::SetDishPurchaseData("1,1,1,1,1,1,1", DishCode::Don);
    kitchen->DealWithMenuOrders();
    for (int i = 0; i < 60 * 3; ++i) {
        engine.Step(1.0f / 60.0f);
        engine.BuildRenderFrame(frame, 540, 960);
    }
    DishMachineConfig* counter = kitchen->curDMC.Get();
    return counter && counter->SetDishVariant();
}

static void MeasureFrame(benchmark::State& state, Where where) {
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
        if (where == Where::OrderScreen && GameManager::instance) {
            engine.Step(1.0f / 60.0f);
            GameManager::instance->PlayBtnPressed();
        }
        // Past the car's arrival and the first layout, so only steady-state work is measured.
        for (int i = 0; i < 60 * 6; ++i) {
            engine.Step(1.0f / 60.0f);
            engine.BuildRenderFrame(frame, 540, 960);
        }
        if (where == Where::Kitchen && !ToCounter(engine, frame)) {
            state.SkipWithError("the kitchen did not set up its counter");
            return;
        }
        for (int i = 0; i < 60; ++i) {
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
    MeasureFrame(state, Where::MainMenu);
}
static void BM_OrderScreenFrame(benchmark::State& state) {
    MeasureFrame(state, Where::OrderScreen);
}
static void BM_KitchenFrame(benchmark::State& state) {
    MeasureFrame(state, Where::Kitchen);
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrderScreenFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitchenFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
