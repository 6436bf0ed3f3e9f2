// docshots: the pictures of the start-up and ad screens in docs/, from the shipped content.
// It plays a fresh install the way the autoplay bot does (pointer events on the loading
// screen and the consent form), then asks the ad controller and the rating prompt for each
// screen in turn and writes what the window shows.
//   build/release/carhop_docshots docs
#include <cstdio>
#include <string>

#include "engine/content/Content.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RenderFrame.h"
#include "engine/input/Input.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/core/GameSession.h"
#include "game/services/AdsHandler.h"
#include "game/services/HouseAdsView.h"
#include "game/services/HouseServices.h"
#include "game/services/RatePrompt.h"
#include "platform/Random.h"
#include "platform/local/LocalServices.h"
#include "render/Renderer.h"
#include "render/Window.h"

namespace {
// Each step advances the game by this fixed time whatever the real clock says, so the frame counts
// below are durations: 60 frames are one second.
constexpr float kDt = 1.0f / 60.0f;

// Drives the engine and takes the pictures. It only borrows the engine, window and renderer, which
// must outlive it; the one RenderFrame is reused for each draw.
struct Shooter {
    Engine& engine;
    Window& window;
    Renderer& renderer;
    RenderFrame frame;
    std::string dir;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.Step(kDt);
            const glm::ivec2 size = window.Size();
            engine.BuildRenderFrame(frame, size.x, size.y);
            renderer.Draw(frame);
            window.Swap();
        }
    }
    // Steps frame by frame until done() holds, for at most limit frames. The condition is tested
    // before the first step and once more at the end, so success on the very last frame still
    // counts. It is a plain function pointer, so a lambda passed here cannot capture.
    bool Until(bool (*done)(), int limit) {
        for (int i = 0; i < limit && !done(); ++i) Frames(1);
        return done();
    }
    // Advances one frame, draws it and saves it. The save comes before the swap because the back
    // buffer's contents are undefined afterwards. A failed save is printed and the run goes on.
    void Shot(const char* name) {
        engine.Step(kDt);
        const glm::ivec2 size = window.Size();
        engine.BuildRenderFrame(frame, size.x, size.y);
        renderer.Draw(frame);
        const std::string path = dir + "/" + name;
        std::printf(renderer.SaveScreenshot(path) ? "wrote %s\n" : "could not write %s\n",
                    path.c_str());
        window.Swap();
    }
    // A null node, or one for which ClickNode returns false, is passed over; otherwise two frames
    // let the click take effect.
    void Tap(Node* n) {
        if (n && Input::ClickNode(n)) Frames(2);
    }
};

// The view on the first configured ad node, or null while there is no ads handler or that node is
// gone.
HouseAdsView* View() {
    Node* n = AdsHandler::Instance ? AdsHandler::Instance->adsConfigs[0].Get() : nullptr;
    return n ? n->GetComponent<HouseAdsView>() : nullptr;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "docs";
    Log::SetConsoleEnabled(false);
    // A reachable network, whatever this machine says: the pictures show a connected player.
    Services::Set set = LocalServices(false);
    AddHouseServices(set);
    class Up final : public Network {
        NetworkReachability Reachability() override {
            return NetworkReachability::ReachableViaLocalAreaNetwork;
        }
    };
    // Replaces the network before the set is moved into ScopedServices on the next line; after
    // that the set is no longer ours to change.
    set.net = std::make_unique<Up>();
    // Declared ahead of the session and engine, so it is destroyed after them.
    ScopedServices services(std::move(set));

    std::string error;
    WindowOptions wo;
    wo.hidden = true;
    auto window = Window::Create(wo, &error);
    // The renderer is tried only once there is a window, so one check below covers both failures
    // and error holds the text of the first.
    auto renderer = window ? Renderer::Create(RendererOptions{}, &error) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "docshots: %s\n", error.c_str());
        return 1;
    }
    Content::SetRoot(CARHOP_CONTENT_DIR);
    // The fixed seed keeps the random choices the same from run to run.
    auto session = GameSession::Open(std::make_unique<MemoryPrefs>(),
                                     std::make_unique<SeededRandom>(1), &error);
    if (!session) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    Engine engine;
    engine.GetSystem<SceneManager>()->SetDeterministic(true);
    if (!SceneLoader::LoadScene(engine, "scenes/Loading.json", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    Shooter s{engine, *window, *renderer, {}, dir};
    s.Frames(40);
    s.Shot("loading-privacy.png");
    s.Frames(10);
    s.Tap(engine.Find("/UI/PrivacyPolicy/Panel/AcceptBtn"));
    s.Frames(5);
    s.Tap(engine.Find("/AdsHandler/AdsCanvas/ConsentForm/Form/Panel/AcceptBtn"));
    // Up to 600 frames, ten seconds of game time, for the game scene to replace the loading scene.
    // What follows needs the GameManager, so a timeout ends the run.
    if (!s.Until([] { return GameManager::instance != nullptr; }, 60 * 10)) {
        std::fprintf(stderr, "docshots: the game scene never came\n");
        return 1;
    }
    s.Frames(60);
    s.Shot("banner.png");

    AdsHandler* ads = AdsHandler::Instance;
    ads->ShowInterAds();
    s.Frames(70);
    s.Shot("interstitial.png");
    // With the 70 frames before the picture and the one Shot adds, the ad has been up for 201
    // frames, about 3.4 seconds, when its close button is tapped.
    s.Frames(130);
    s.Tap(View()->interstitial.closeBtn->node());

    // The reward callback is empty because only the picture matters here.
    ads->ShowRewardedAds([] {}, "");
    s.Frames(100);
    s.Shot("rewarded.png");
    // Nothing is tapped to close this ad; another 260 frames, a little over four seconds, pass
    // before the next screen is asked for.
    s.Frames(260);

    // Written straight into the prefs, since this run never plays a level, and before the prompt
    // is asked for.
    Prefs::Shared().SetInt("WinCount", 2);
    GameManager::instance->GetComponent<RatePrompt>()->ShowCustomePopups();
    s.Frames(20);
    s.Shot("rate-popup.png");
    return 0;
}
