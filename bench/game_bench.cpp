// One frame of the real game scene at the main menu, at the order screen and at a kitchen
// counter in the middle of a portion: the engine step plus building the render frame (UI
// layout, meshes, camera), as the windowed game does before drawing. Reports time and heap
// allocations per frame. BM_CounterStep holds each counter in the middle of a step: the donut's
// glaze pouring from the held funnel, the wrap on its stove, the coffee's held button filling
// the cup, the bakery's and chiller's tray open, the pizza's sauce going on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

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
#include "game/kitchen/DishVariantConfig.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/orders/OrderHandler.h"
#include "game/presentation/CameraController.h"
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

// A fresh in-memory save with the shipped content; null, and the benchmark skipped, when the
// content does not load.
static std::unique_ptr<GameSession> OpenSession(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Content::SetRoot(CARHOP_CONTENT_DIR);
    std::string error;
    auto session = GameSession::Open(std::make_unique<MemoryPrefs>(),
                                     std::make_unique<SeededRandom>(1), &error);
    if (!session) state.SkipWithError(error.c_str());
    return session;
}

static bool LoadGameScene(benchmark::State& state, Engine& engine) {
    std::string error;
    if (SceneLoader::LoadScene(engine, "scenes/Main.json", &error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

static void MeasureFrame(benchmark::State& state, Where where) {
    auto session = OpenSession(state);
    if (!session) return;
    {
        Engine engine;
        if (!LoadGameScene(state, engine)) return;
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
struct CounterCase {
    MachineName at;
    DishCode code;
    int variant;
};
constexpr CounterCase kCounters[] = {
    {MachineName::DonutCounter, DishCode::Don, 5},  {MachineName::WrapCounter, DishCode::Wap, 5},
    {MachineName::CoffeeCounter, DishCode::Cof, 3}, {MachineName::BakeryCounter, DishCode::Bak, 4},
    {MachineName::Chiller, DishCode::Chl, 2},       {MachineName::PizzaCounter, DishCode::Piz, 4}};

// The counter's step as a held finger or its routine would drive it this frame; the step's
// progress is held back so it stays mid-step for the whole measurement.
static void HoldStep(DishMachineConfig& c) {
    DishVariantConfig* d = c.spawnedDVC.Get();
    if (!d) return;
    switch (c.myName) {
        case MachineName::DonutCounter:
            d->colornew.a = 0.5f;
            c.ApplyTopping();
            return;
        case MachineName::CoffeeCounter:
            d->fillPersentage = 1.0f;
            c.FillGlass(c.node()->Find("Streams/Stream11"));
            return;
        default:
            return;
    }
}

static void BM_CounterStep(benchmark::State& state) {
    const CounterCase k = kCounters[state.range(0)];
    state.SetLabel(ToString(k.at));
    auto session = OpenSession(state);
    if (!session) return;
    Engine engine;
    if (!LoadGameScene(state, engine)) return;
    RenderFrame frame;
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.Step(1.0f / 60.0f);
            engine.BuildRenderFrame(frame, 540, 960);
        }
    };
    run(60);
    DishMachinesHandler* h = DishMachinesHandler::instance;
    DishMachineConfig* c = h ? h->GetMyDishMachine(k.at) : nullptr;
    if (!c || !CameraController::instance) {
        state.SkipWithError("no counter");
        return;
    }
    GameManager::SetDishPurchaseData("1,1,1,1,1,1,1", k.code);
    h->curDMC = c;
    c->SetDishMachineVar(k.code);
    c->AddOrderVarToQueue({VarInfo{k.variant, 100}});
    CameraController::instance->ShiftCameTo(DishMachinesHandler::GetDestPos(k.at));
    run(60 * 3);
    InteractionHandler::AllowInteraction = true;
    switch (k.at) {
        case MachineName::BakeryCounter:
        case MachineName::Chiller:
            c->IngSelectAsVar(c->c_D_IngCombo[0]);
            run(32);  // the tray opens and stays open for a second
            break;
        case MachineName::DonutCounter:
            c->PlaceBaseIngredient();
            c->SelectDonutTopping();
            run(30);
            break;
        case MachineName::WrapCounter:
            c->PlaceBaseIngredient();
            run(100);
            break;
        case MachineName::CoffeeCounter:
            c->PlaceBaseIngredient();
            run(60);
            c->CoffeeBtn(c->c_D_IngCombo[1]);
            break;
        case MachineName::PizzaCounter:
            c->PlaceBaseIngredient();
            c->ApplyPizzaSouse();
            break;
        default:
            break;
    }
    const bool tray = k.at == MachineName::BakeryCounter || k.at == MachineName::Chiller;
    for (int i = 0; i < (tray ? 5 : 30); ++i) {
        HoldStep(*c);
        run(1);
    }
    // Frame times go into room made before the count starts, so keeping them allocates nothing.
    std::vector<double> frameUs;
    frameUs.reserve(static_cast<std::size_t>(state.max_iterations));
    const long long before = allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        HoldStep(*c);
        engine.Step(1.0f / 60.0f);
        engine.BuildRenderFrame(frame, 540, 960);
        if (frameUs.size() < frameUs.capacity())
            frameUs.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(frames);
    if (!frameUs.empty()) {
        std::sort(frameUs.begin(), frameUs.end());
        const std::size_t at = (frameUs.size() * 99 + 99) / 100 - 1;
        state.counters["p99_us"] = frameUs[std::min(at, frameUs.size() - 1)];
    }
    InteractionHandler::AllowInteraction = false;
}

BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrderScreenFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitchenFrame)->Unit(benchmark::kMicrosecond);
// Short steps (a tray's second, the sauce) are measured over a few hundred frames.
BENCHMARK(BM_CounterStep)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond)->Iterations(40);

BENCHMARK_MAIN();
