// A bottle pouring over a dish at the real donut counter, driven by pointer events: one frame
// of the pour (engine step plus render-frame build) once the drop pool and the splash rings
// are warm. Reports time, heap allocations per frame, and drops and splashes made while
// measured (both should be 0: drops come from the pool, splashes go round their rings).
#include <benchmark/benchmark.h>

#include "CountingAllocator.h"
#include "engine/camera/Camera.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RenderFrame.h"
#include "engine/input/Input.h"
#include "engine/prefs/MemoryPrefs.h"
#include "game/core/GameManager.h"
#include "game/core/GameSession.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/kitchen/DishVariantConfig.h"
#include "game/kitchen/IngPrefabConfig.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/kitchen/MoveObjTo.h"
#include "game/kitchen/SlotIngConfig.h"
#include "game/presentation/CameraController.h"
#include "platform/Random.h"

using bench::allocations;

namespace {
constexpr float kDt = 1.0f / 60.0f;

void Frame(Engine& engine, RenderFrame& frame) {
    engine.Step(kDt);
    engine.BuildRenderFrame(frame, 540, 960);
}

glm::vec2 Screen(const glm::vec3& world) {
    const glm::vec3 s = Camera::main()->WorldToScreenPoint(world);
    return {s.x, s.y};
}

int Leftovers(const IngPrefabConfig& bottle) {
    int n = 0;
    for (const auto& h : bottle.dropingItems)
        if (const MoveObjTo* d = h.Get()) n += d->leftoversCreated;
    return n;
}
}  // namespace

static void BM_PourFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Content::SetRoot(CARHOP_CONTENT_DIR);
    std::string error;
    auto session = GameSession::Open(std::make_unique<MemoryPrefs>(),
                                     std::make_unique<SeededRandom>(1), &error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine engine;
    engine.SetScreenSize(540, 960);
    if (!SceneLoader::LoadScene(engine, "scenes/Main.json", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    RenderFrame frame;
    Frame(engine, frame);
    GameManager::SetDishPurchaseData("1,1,1,1,1,1,1", DishCode::Don);
    DishMachinesHandler* kitchen = DishMachinesHandler::instance;
    DishMachineConfig* counter =
        kitchen ? kitchen->GetMyDishMachine(MachineName::DonutCounter) : nullptr;
    if (!counter) {
        state.SkipWithError("no donut counter");
        return;
    }
    // Choco syrup on a chocolate-glazed donut; one step short, so the drizzle waits and the
    // bottle keeps pouring drops for as long as it is held over the dish.
    kitchen->curDMC = counter;
    counter->SetDishMachineVar(DishCode::Don);
    counter->AddOrderVarToQueue({VarInfo{6, 1}});
    counter->SetDishVariant();
    CameraController::instance->ShiftCameTo(CamPos::Donut);
    for (int i = 0; i < 240 && !CameraController::instance->IsCamShifted(); ++i)
        Frame(engine, frame);
    InteractionHandler::AllowInteraction = true;
    Node* item = nullptr;
    for (const auto& i : counter->myIngredients)
        if (i.id == 8) item = i.myIngObj.Get();
    auto* slot = item ? item->GetComponent<SlotIngConfig>() : nullptr;
    IngPrefabConfig* bottle = slot ? slot->ingHolder->GetComponent<IngPrefabConfig>() : nullptr;
    Node* dish = counter->spawnedObj.Get();
    glm::vec2 from;
    if (!bottle || !dish || !Input::ScreenPositionOf(item, from)) {
        state.SkipWithError("no syrup bottle or no dish on screen");
        return;
    }
    const glm::vec2 over = Screen(dish->position() + glm::vec3(0, 0.06f, 0));
    Input::InjectPointer(PointerPhase::Down, from + glm::vec2(0, -6));
    Frame(engine, frame);
    for (int k = 1; k <= 30; ++k) {
        Input::InjectPointer(PointerPhase::Move, from + (over - from) * (k / 30.0f));
        Frame(engine, frame);
    }
    int wiggle = 0;
    // Warm: every pooled drop sent and landed twice, so the splash rings are full.
    for (int i = 0; i < 160; ++i) {
        Input::InjectPointer(PointerPhase::Move, over + glm::vec2(++wiggle % 2 ? 2.0f : -2.0f, 0));
        Frame(engine, frame);
    }
    const long long before = allocations.load();
    const int dropsBefore = bottle->dropedAmount;
    const int splashesBefore = Leftovers(*bottle);
    const std::size_t poolBefore = bottle->pool->childCount();
    long long frames = 0;
    for (auto _ : state) {
        Input::InjectPointer(PointerPhase::Move, over + glm::vec2(++wiggle % 2 ? 2.0f : -2.0f, 0));
        Frame(engine, frame);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(frames);
    state.counters["drops_poured"] = bottle->dropedAmount - dropsBefore;
    state.counters["new_drops"] =
        static_cast<double>(bottle->pool->childCount()) - static_cast<double>(poolBefore);
    state.counters["new_splashes"] = Leftovers(*bottle) - splashesBefore;
    InteractionHandler::AllowInteraction = false;
}
// A hold pours at most 500 drops; 300 measured frames stay inside one hold.
BENCHMARK(BM_PourFrame)->Iterations(300)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
