// The back key (Escape; the window's close button sends the same) in the shipped scene: one
// back stack. It closes the popup on top, opens the quit popup in a level (also while the
// camera is still flying to the window), and on the main menu asks "Quit Carhop?".
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/input/Input.h"
#include "engine/system/Application.h"
#include "game/core/GameManager.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/presentation/CameraController.h"
#include "support/GameWorld.h"

namespace {
struct BackStack : ::testing::Test {
    GameWorld g;
    GameManager* gm = nullptr;

    void SetUp() override {
        Application::ResetForTests();
        ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
        g.w().Step(3);
        gm = GameManager::instance;
    }
    void TearDown() override { Application::ResetForTests(); }

    void Back() {
        Input::InjectKey(KeyCode::Escape);
        g.w().Step();
    }
    static bool Shown(const Handle<Node>& h) { return h.Get() && h->activeInHierarchy(); }
    Node* Find(const std::string& path) { return g.w().scene->Find(path); }
    bool CameraHome() {
        auto* brain = Camera::main()->node()->GetComponent<CameraBrain>();
        return CameraController::instance->curCamPos == CamPos::Play && !brain->IsBlending() &&
               !brain->IsDrivenByTimeline();
    }
    // The main menu is back and stays so: nothing left over from the level brings the
    // in-level bar back later.
    void ExpectMainMenuToStay() {
        ASSERT_TRUE(g.w().StepUntil([&] { return Shown(gm->general.mainMenu); }, 60 * 10));
        g.w().StepSeconds(6.0f);
        EXPECT_TRUE(Shown(gm->general.mainMenu));
        EXPECT_TRUE(Shown(gm->general.coinBar));
        EXPECT_FALSE(Shown(gm->general.backPanel));
        EXPECT_FALSE(Shown(gm->general.quitGamePopup));
        EXPECT_FALSE(gm->LevelRunning());
        EXPECT_TRUE(CameraHome());
    }
};
}  // namespace

TEST_F(BackStack, OnTheMainMenuItAsksBeforeQuittingAndBackClosesTheQuestion) {
    Back();
    ASSERT_TRUE(Shown(gm->general.quitAppPopup)) << "Quit Carhop? is asked";
    EXPECT_TRUE(gm->QuitAppPopupOpen());
    Back();  // the popup on top closes: stay in the game
    EXPECT_FALSE(gm->QuitAppPopupOpen());
    Back();  // a press while it closes does not open it again at once
    g.w().StepSeconds(0.6f);
    EXPECT_FALSE(Shown(gm->general.quitAppPopup));
    EXPECT_FALSE(Application::quitRequested());

    Back();
    ASSERT_TRUE(Shown(gm->general.quitAppPopup));
    ASSERT_TRUE(Input::ClickNode(Find("UI/QuitAppPopup/Panel/QuitBtn")));
    g.w().Step(2);
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(BackStack, ClosesTheSettingsPopupBeforeAnythingElse) {
    ASSERT_TRUE(Input::ClickNode(Find("UI/MainMenu/BottomBtns/SettingsBack/SettingsBtn")));
    g.w().Step(30);
    ASSERT_TRUE(Shown(gm->general.settingPopup));
    Back();
    g.w().StepSeconds(0.7f);
    EXPECT_FALSE(Shown(gm->general.settingPopup));
    EXPECT_FALSE(Shown(gm->general.quitAppPopup)) << "one press, one step back";
}

TEST_F(BackStack, InALevelAndDuringTheFlightItOpensTheQuitPopupAndClosesIt) {
    gm->PlayBtnPressed();
    g.w().StepSeconds(1.0f);
    ASSERT_FALSE(Shown(gm->general.backPanel)) << "still flying to the window";
    Back();
    ASSERT_TRUE(Shown(gm->general.quitGamePopup)) << "Escape during the flight";
    EXPECT_FALSE(InteractionHandler::AllowInteraction);
    Back();  // Stay: the flight goes on and the level starts as usual
    g.w().StepSeconds(0.6f);
    EXPECT_FALSE(Shown(gm->general.quitGamePopup));
    ASSERT_TRUE(g.w().StepUntil([&] { return Shown(gm->general.backPanel); }, 60 * 10));
    EXPECT_EQ(CameraController::instance->curCamPos, CamPos::Menu);

    Back();
    ASSERT_TRUE(Shown(gm->general.quitGamePopup));
    ASSERT_TRUE(Input::ClickNode(Find("UI/QuitPopup/Panel/LeaveBtn")));
    g.w().Step();
    Back();  // a press while the popup closes on its way out must not take the level back
    ExpectMainMenuToStay();
    EXPECT_FALSE(Shown(gm->general.quitAppPopup));
}

TEST_F(BackStack, LeavingDuringTheFlightEndsOnTheMainMenu) {
    gm->PlayBtnPressed();
    g.w().StepSeconds(1.5f);
    Back();
    ASSERT_TRUE(Shown(gm->general.quitGamePopup));
    g.w().StepSeconds(0.4f);
    ASSERT_TRUE(Input::ClickNode(Find("UI/QuitPopup/Panel/LeaveBtn")));
    ExpectMainMenuToStay();
    EXPECT_FALSE(Shown(gm->general.customerCar)) << "the customer who never arrived is gone";

    // And the next level plays as usual.
    gm->PlayBtnPressed();
    ASSERT_TRUE(g.w().StepUntil([&] { return Shown(gm->general.backPanel); }, 60 * 10));
    EXPECT_FALSE(Shown(gm->general.mainMenu));
}
