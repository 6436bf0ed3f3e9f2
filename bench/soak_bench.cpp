// The pointer soak: a million random pointer events (taps, drags and storms of nonsense) on
// the real game scene, with what must always hold checked every frame. A broken rule ends
// the run with an error naming it and the frame. Run it from the bench preset:
//   ./build/bench/soak_bench            (events and frames are in the counters)
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/testing/TestWorld.h"
#include "game/core/GameManager.h"
#include "game/core/GameSession.h"
#include "game/presentation/CameraController.h"
#include "platform/Random.h"
#include "platform/fake/FakeServices.h"

namespace {
// Log lines that random input may cause; anything else at warning level or above is a fault.
bool Expected(const std::string& text) {
    for (const char* e :
         {"Plus Btn Pressed", "Minus Btn Pressed", "Required items are mached",
          "Reaching here means the order menu is completed", "pointer event(s)",
          "unlockdish varints count:- ",
          // The recipe book's and the unlock bars' own diagnostics.
          "Now Calculating with false", "Opening the panel to which ever",
          "And the dish video unlock value", "Puchasing history", "is already purchased",
          "Since its already purchased", "My price is", "Can unlock the price is right",
          "Setting the date for recieve", "Add store popup opening here", "Here when the day",
          "Opening web addresses not available", "No privacy-policy address is set",
          // A piece let go of at a counter.
          "Item Released from the user hold"})
        if (text.find(e) != std::string::npos) return true;
    return false;
}

// What holds after every frame, whatever was pressed; empty when it does.
std::string Broken(const LogCapture& log) {
    GameManager* gm = GameManager::instance;
    if (!gm || !CameraController::instance) return "the game controllers are gone";
    const Node* back = gm->general.backPanel.Get();
    const Node* coins = gm->general.coinBar.Get();
    const Node* menu = gm->general.mainMenu.Get();
    const Node* quit = gm->general.quitGamePopup.Get();
    if (back && coins && back->activeSelf() == coins->activeSelf())
        return "the level bar and the coin bar are both shown or both hidden";
    if (menu && quit && menu->activeSelf() && quit->activeSelf() &&
        gm->wayBack == GameManager::WayBack::None)
        return "the quit popup is open over the main menu";
    for (const LogLine& l : log.Lines())
        if (l.level != LogLevel::Info && !Expected(l.text)) return "unexpected log: " + l.text;
    return {};
}
}  // namespace

static void PointerSoak(benchmark::State& state) {
    const long long wanted = state.range(0);
    Log::SetConsoleEnabled(false);
    Content::SetRoot(CARHOP_CONTENT_DIR);
    std::string loadError;
    auto session = GameSession::Open(std::make_unique<MemoryPrefs>(),
                                     std::make_unique<SeededRandom>(7), &loadError);
    if (!session) {
        state.SkipWithError(loadError.c_str());
        return;
    }
    long long events = 0, frames = 0, levels = 0;
    std::string broken;
    for (auto _ : state) {
        FakeServices services;  // a run always has its services; absent ones would say so
        TestWorld world;
        if (!world.LoadSceneFile("scenes/Main.json")) {
            state.SkipWithError(world.lastError.c_str());
            break;
        }
        LogCapture log;
        SeededRandom taps(static_cast<std::uint64_t>(wanted));
        const glm::vec2 screen(540, 960);
        CamPos last = CamPos::Play;
        while (events < wanted && broken.empty()) {
            const glm::vec2 p(taps.Value() * screen.x, taps.Value() * screen.y);
            const int gesture = taps.Int(100);
            if (gesture < 60) {  // a tap
                Input::InjectPointer(PointerPhase::Down, p);
                Input::InjectPointer(PointerPhase::Up, p);
                events += 2;
            } else if (gesture < 90) {  // a drag
                Input::InjectPointer(PointerPhase::Down, p);
                for (int k = 1; k <= 5; ++k)
                    Input::InjectPointer(PointerPhase::Move, p + glm::vec2(0.0f, -40.0f * k));
                Input::InjectPointer(PointerPhase::Up, p + glm::vec2(0.0f, -200.0f));
                events += 7;
            } else if (gesture == 99) {  // a storm, nonsense included
                for (int k = 0; k < 2000; ++k)
                    Input::InjectPointer(static_cast<PointerPhase>(taps.Int(3)),
                                         glm::vec2(taps.Value() * 4000.0f - 2000.0f,
                                                   k % 7 == 0 ? NAN : taps.Value() * 960.0f));
                events += 2000;
            }
            world.Step();
            ++frames;
            const CamPos now =
                CameraController::instance ? CameraController::instance->curCamPos : CamPos::Play;
            if (now != last && now == CamPos::Menu) ++levels;
            last = now;
            broken = Broken(log);
            if (broken.empty()) log.Clear();
        }
    }
    if (!broken.empty())
        state.SkipWithError(("frame " + std::to_string(frames) + ": " + broken).c_str());
    state.counters["events"] = static_cast<double>(events);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["levels_started"] = static_cast<double>(levels);
}
BENCHMARK(PointerSoak)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
