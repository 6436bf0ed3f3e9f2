// The first step of the donut, coffee and wrap tutorials as a first-time player meets them in a
// 540x960 window: a fresh save at the tutorial's level, the bot taking the order and going to
// the counter through pointer events, the frame drawn once the step has been up a moment.
// With CARHOP_SHOTS_DIR set they are written there as tutorial-<id>.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../game/support/GameWorld.h"
#include "OffscreenGL.h"
#include "app/Autoplay.h"
#include "engine/camera/Camera.h"
#include "engine/core/RenderFrame.h"
#include "game/core/GameProgress.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/progression/TutorialManager.h"
#include "render/Renderer.h"
#include "render/Window.h"

namespace {
class TutorialShots : public OffscreenSuite<540, 960> {
protected:
    void SetUp() override {
        OffscreenSuite::SetUp();
        if (IsSkipped()) return;
        TutorialManager::isTutRunning = false;
    }
    void TearDown() override {
        InteractionHandler::AllowInteraction = false;
        TutorialManager::isTutRunning = false;
    }

    void Shoot(int level, int id) {
        GameWorld g;
        GameProgress::SetHighestLevel(level);
        // What a player reaching the level has bought at the level-complete popups.
        GameWorld::BuyVariantsDueBy(level);
        ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
        g.w().engine.SetScreenSize(kW, kH);
        Autoplay bot(1, 5);
        const auto firstStepUp = [id] {
            const TutorialManager* t = TutorialManager::OnScreen();
            return t && t->RunningId() == id && TutorialManager::tutPhaseIndex == 1 &&
                   t->blackLayer.Get() && t->blackLayer.Get()->activeInHierarchy();
        };
        ASSERT_TRUE(g.w().StepUntil(
            [&] {
                if (firstStepUp()) return true;
                bot.Tick();
                return false;
            },
            60 * 60))
            << bot.Summary();
        // Left alone a moment: the hand taps once and the message has been laid out.
        g.w().StepSeconds(0.4f);
        ASSERT_TRUE(firstStepUp()) << "the step waits for the player";
        RenderFrame frame;
        g.w().engine.BuildRenderFrame(frame, kW, kH);
        renderer->Draw(frame);
        if (const char* dir = std::getenv("CARHOP_SHOTS_DIR")) {
            EXPECT_TRUE(renderer->SaveScreenshot(std::string(dir) + "/tutorial-" +
                                                 std::to_string(id) + ".png"));
        }
    }
};

TEST_F(TutorialShots, Donut) {
    Shoot(1, 1);
}
TEST_F(TutorialShots, Coffee) {
    Shoot(2, 2);
}
TEST_F(TutorialShots, Wrap) {
    Shoot(9, 5);
}
}  // namespace
