/*
 * Drives the game manager through a scene built by FlowScene and checks what the player would see.
 * Saved prefs go in, Load builds the scene, button handlers are called directly or a key is
 * injected, and stepping the world lets popups and the camera move on. The results are read from
 * UI objects, the camera position, the log and static flags such as
 * InteractionHandler::AllowInteraction. Prefs for the level bar are written before Load, while the
 * play button takes the highest level at the moment it is pressed.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "game/core/CoinCount.h"
#include "game/core/SharedPref.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/progression/TutorialManager.h"
#include "support/FlowScene.h"

namespace {
// The path must name an object in the scene. One without a Text component gives a marker string,
// so the comparison fails with a readable message.
std::string TextOf(FlowScene& f, const char* path) {
    Text* t = f.Find(path)->GetComponent<Text>();
    return t ? t->text : "<no text>";
}
}  // namespace

// With nothing saved the level is 1, the last milestone 1 and the next 2, so the bar reads 1 - 1 =
// 0 out of 2 - 1 = 1.
TEST(GameController, FreshInstallLevelBarReadsOneAndZeroOfOne) {
    FlowScene f;
    ASSERT_TRUE(f.Load());
    EXPECT_EQ(TextOf(f, "UI/Level"), "1");
    EXPECT_EQ(TextOf(f, "UI/Next"), "0/1");
}

// Both numbers count from the last milestone: 3 - 1 = 2 levels done out of 5 - 1 = 4.
TEST(GameController, LevelBarShowsProgressTowardTheNextMilestone) {
    FlowScene f;
    f.g.prefs().SetInt(SharedPref::HighestLevel, 3);
    f.g.prefs().SetInt(SharedPref::LastDishLevel, 1);
    f.g.prefs().SetInt(SharedPref::NextDishLevel, 5);
    ASSERT_TRUE(f.Load());
    EXPECT_EQ(TextOf(f, "UI/Level"), "3");
    EXPECT_EQ(TextOf(f, "UI/Next"), "2/4");
}

TEST(GameController, LevelBarAndPlayKeepToRealLevelsWhateverIsSaved) {
    struct Case {
        int level, last, next;
        const char* shownLevel;
        const char* shownNext;
        int played;
    };
    // Once an overflow in the bar (UBSan stops the test), a negative level played the last.
    const Case cases[] = {
        {INT_MAX, INT_MIN, INT_MAX, "50", "49/1000000", 50},
        {-4, -4, -9, "1", "0/1", 1},
        {INT_MIN, INT_MAX, INT_MIN, "1", "0/1", 1},
    };
    // Saved values are clamped before the subtraction. In the first row the last milestone becomes
    // 1, so level 50 shows 50 - 1 = 49. In the third the last milestone is clamped to its maximum
    // and the next to one above it, which leaves a span of 1, and progress below zero shows as 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        FlowScene f;
        f.g.prefs().SetInt(SharedPref::HighestLevel, c.level);
        f.g.prefs().SetInt(SharedPref::LastDishLevel, c.last);
        f.g.prefs().SetInt(SharedPref::NextDishLevel, c.next);
        // The start counter is at its limit too, so Load has to count one more start from INT_MAX.
        f.g.prefs().SetInt("GameInitialize", INT_MAX);
        ASSERT_TRUE(f.Load());
        EXPECT_EQ(TextOf(f, "UI/Level"), c.shownLevel);
        EXPECT_EQ(TextOf(f, "UI/Next"), c.shownNext);
        f.gm->PlayBtnPressed();
        EXPECT_EQ(f.gm->curLevel, c.played);
    }
}

TEST(GameController, StartCounterSchedulesTheAppOpenAdOnEvenStarts) {
    FlowScene f;
    // start n (counted from 0) asks for the ad when n is odd: the 2nd, 4th, ... starts.
    const int expected[] = {0, 1, 0, 1, 0};
    // The same FlowScene is loaded five times, so the counter carries over in its prefs. The
    // request count does not add up across loads: start 3 expects 0 although start 2 asked once.
    for (int start = 0; start < 5; ++start) {
        ASSERT_TRUE(f.Load()) << start;
        EXPECT_EQ(f.gm->appOpenRequests, expected[start]) << "start " << start + 1;
        EXPECT_EQ(f.g.prefs().GetInt("GameInitialize", -1), start + 1);
    }
}

TEST(GameController, PlayStartsTheHighestLevelAndHandsOverItsTutorial) {
    FlowScene f;
    ASSERT_TRUE(f.Load());
    // A level with a tutorial and one without, from the shipped content.
    int withTut = 0, withoutTut = 0;
    // Takes the first match of each kind, with 0 meaning none found yet. Level 1 is left out of
    // the tutorial pick because a fresh install plays it anyway, which would not show that the
    // saved level was used.
    for (const Level& l : f.g.content.gameData.allLevels) {
        if (l.tutId != 0 && withTut == 0 && l.levelID > 1) withTut = l.levelID;
        if (l.tutId == 0 && withoutTut == 0) withoutTut = l.levelID;
    }
    ASSERT_GT(withTut, 0);
    ASSERT_GT(withoutTut, 0);
    for (int level : {withTut, withoutTut, 7}) {
        // Loading again brings back the main menu after the level played in the previous round.
        ASSERT_TRUE(f.Load());
        f.g.prefs().SetInt(SharedPref::HighestLevel, level);
        f.gm->PlayBtnPressed();
        const Level* l = f.g.content.gameData.FindLevel(level);
        EXPECT_EQ(f.gm->curLevel, level);
        EXPECT_EQ(f.gm->curLevelData.levelID, level);
        EXPECT_EQ(TutorialManager::tutId, l->tutId) << level;
        EXPECT_EQ(TutorialManager::canShowTut, l->tutId != 0) << level;
        EXPECT_FALSE(f.Find("UI/MainMenu")->activeSelf());
        EXPECT_FALSE(f.Find("World/CustomerCar")->activeSelf()) << "the play button hides the car";
        EXPECT_EQ(f.oh->menuList.size(), l->myOrderMenu.size());
        EXPECT_TRUE(f.Find("UI/OrderScreen")->activeSelf()) << "the first line is up at once";
        EXPECT_EQ(f.cc->curCamPos, CamPos::Menu);
    }
}

TEST(GameController, MissingLevelNumberStartsTheLastLevelAndLogs) {
    FlowScene f;
    ASSERT_TRUE(f.Load());
    // The braces copy the three levels before the assignment replaces the list they come from.
    // With number 3 gone, Play has to fall back to the last entry, level 5, and not to the nearest
    // one, level 2.
    f.g.content.gameData.allLevels = {f.g.content.gameData.allLevels[0],
                                      f.g.content.gameData.allLevels[1],
                                      f.g.content.gameData.allLevels[4]};
    f.g.prefs().SetInt(SharedPref::HighestLevel, 3);
    // Cleared so that only a message written by the play button can satisfy the check below.
    f.w().log.Clear();
    f.gm->PlayBtnPressed();
    EXPECT_EQ(f.gm->curLevel, 5);
    EXPECT_TRUE(f.w().log.Contains("No level 3"));
}

TEST(GameController, QuitPopupStayGivesInteractionBackAfterHalfASecond) {
    FlowScene f;
    ASSERT_TRUE(f.Load());
    f.gm->PlayBtnPressed();
    f.w().StepSeconds(5.0f);
    // Set by hand so that the false after BackBtnPressed can only come from that call.
    InteractionHandler::AllowInteraction = true;
    f.gm->BackBtnPressed();
    EXPECT_FALSE(InteractionHandler::AllowInteraction);
    EXPECT_TRUE(f.Find("UI/QuitPopup")->activeSelf());
    f.gm->ServeBtnPressed();
    // The two steps sit on either side of the half second: at 0.45 s the popup is still up, at
    // 0.55 s it is gone and interaction is back.
    f.w().StepSeconds(0.45f);
    EXPECT_TRUE(f.Find("UI/QuitPopup")->activeSelf()) << "closing animation still running";
    f.w().StepSeconds(0.1f);
    EXPECT_FALSE(f.Find("UI/QuitPopup")->activeSelf());
    EXPECT_TRUE(InteractionHandler::AllowInteraction);
    EXPECT_EQ(f.cc->curCamPos, CamPos::Menu) << "the level goes on";
    EXPECT_TRUE(f.Find("UI/OrderScreen")->activeSelf());
}

TEST(GameController, TheBackKeyOpensTheQuitPopupInALevelAndClosesItAgain) {
    FlowScene f;
    ASSERT_TRUE(f.Load());
    // On the main menu there is no level to leave.
    Input::InjectKey(KeyCode::Escape);
    f.w().Step();
    EXPECT_FALSE(f.Find("UI/QuitPopup")->activeSelf());

    f.gm->PlayBtnPressed();
    f.w().StepSeconds(5.0f);
    Input::InjectKey(KeyCode::Escape);
    f.w().Step();
    EXPECT_TRUE(f.Find("UI/QuitPopup")->activeSelf());
    EXPECT_FALSE(InteractionHandler::AllowInteraction);
    // No new key is injected during these frames, so a press that was still seen as down would
    // close the popup here.
    f.w().Step(30);
    EXPECT_TRUE(f.Find("UI/QuitPopup")->activeSelf()) << "one press, one reaction";

    // Pressed again it stays in the level, as the popup's stay button does.
    Input::InjectKey(KeyCode::Escape);
    // Longer than the half second the popup takes to close.
    f.w().StepSeconds(0.6f);
    EXPECT_FALSE(f.Find("UI/QuitPopup")->activeSelf());
    EXPECT_TRUE(InteractionHandler::AllowInteraction);
    EXPECT_TRUE(f.Find("UI/OrderScreen")->activeSelf()) << "the level goes on";
}

TEST(GameController, QuitPopupLeaveReturnsHomeWithoutAWin) {
    FlowScene f;
    ASSERT_TRUE(f.Load());
    f.gm->PlayBtnPressed();
    f.w().StepSeconds(5.0f);
    const int coins = GameManager::GetCoinsCount();
    f.gm->BackBtnPressed();
    f.gm->LetGoBtnPressed();
    f.w().StepSeconds(0.6f);
    EXPECT_FALSE(f.Find("UI/QuitPopup")->activeSelf());
    EXPECT_FALSE(InteractionHandler::AllowInteraction) << "stays off until the next order is in";
    EXPECT_EQ(f.cc->curCamPos, CamPos::Play);
    EXPECT_FALSE(f.Find("UI/OrderScreen")->activeSelf());
    // The count is taken after leaving and compared five seconds later; a presentation still
    // running would have added lines by then.
    const int lines = f.oh->linesPresented;
    f.w().StepSeconds(5.0f);
    EXPECT_EQ(f.oh->linesPresented, lines) << "the order presentation was stopped";
    EXPECT_TRUE(f.Find("UI/MainMenu")->activeSelf());
    EXPECT_TRUE(f.Find("UI/CoinBar")->activeSelf());
    EXPECT_FALSE(f.Find("UI/BackPanel")->activeSelf());
    EXPECT_EQ(GameManager::GetCoinsCount(), coins);
    EXPECT_EQ(GameManager::GetHighestLevel(), 1);
}

// The way back from a level, one at a time: whatever the player presses while the popup
// closes or the camera returns, the menu comes back once with no popup over it, and the
// next Play starts a level that stays started.
TEST(GameController, OneWayBackAtATime) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and get the scene as an
        // argument. A failed ASSERT inside one leaves only that lambda, and the checks after it
        // still run.
        void (*during)(FlowScene& f);  // pressed while the way back runs
    };
    const Case cases[] = {
        {"nothing", [](FlowScene&) {}},
        {"a second Leave while the popup closes",
         [](FlowScene& f) {
             // 0.2 s falls inside the half-second closing animation, so both taps land on a popup
             // that is already on its way out.
             f.w().StepSeconds(0.2f);
             ASSERT_NE(f.g.audio(), nullptr);
             f.g.audio()->ClearCalls();
             f.gm->LetGoBtnPressed();
             f.gm->ServeBtnPressed();
             EXPECT_EQ(f.g.audio()->Count("play clip=click"), 0) << "the taps start nothing";
         }},
        {"the back arrow while the camera returns",
         [](FlowScene& f) {
             // After 0.7 s the popup has closed and the camera is on its way back, the stage the
             // next line confirms.
             f.w().StepSeconds(0.7f);
             ASSERT_EQ(f.gm->wayBack, GameManager::WayBack::Returning);
             f.gm->BackBtnPressed();
             EXPECT_FALSE(f.Find("UI/QuitPopup")->activeSelf());
         }},
        {"Play while the camera returns",
         [](FlowScene& f) {
             f.w().StepSeconds(0.7f);
             f.gm->PlayBtnPressed();
             EXPECT_EQ(f.cc->curCamPos, CamPos::Play) << "the return goes on";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlowScene f;
        ASSERT_TRUE(f.Load());
        f.gm->PlayBtnPressed();
        f.w().StepSeconds(5.0f);
        f.gm->BackBtnPressed();
        f.gm->LetGoBtnPressed();
        c.during(f);
        // Long enough for the way back to finish, whatever time the case has already used.
        f.w().StepSeconds(5.0f);
        EXPECT_EQ(f.gm->wayBack, GameManager::WayBack::None);
        EXPECT_TRUE(f.Find("UI/MainMenu")->activeSelf());
        EXPECT_FALSE(f.Find("UI/QuitPopup")->activeSelf()) << "no popup over the menu";
        EXPECT_FALSE(f.Find("UI/BackPanel")->activeSelf());

        // The next Play is the player's: the camera goes to the order station and stays.
        f.gm->PlayBtnPressed();
        // Waits well past the length of a way back, so a leftover return would have pulled the
        // camera from the order station or shown the menu again.
        f.w().StepSeconds(6.0f);
        EXPECT_EQ(f.cc->curCamPos, CamPos::Menu);
        EXPECT_FALSE(f.Find("UI/MainMenu")->activeSelf());
        EXPECT_TRUE(f.Find("UI/OrderScreen")->activeSelf());
        EXPECT_TRUE(f.Find("UI/BackPanel")->activeSelf());
    }
}

TEST(GameController, OneCoinTextRefreshesPerChange) {
    FlowScene f;
    ASSERT_TRUE(f.Load());
    f.w().Step();
    EXPECT_EQ(TextOf(f, "UI/CoinBar/CoinA"), "200") << "a new coin text shows the coins";
    GameManager::SetCoinsCount(555);
    f.w().Step();
    const int refreshed =
        (TextOf(f, "UI/CoinBar/CoinA") == "555") + (TextOf(f, "UI/CoinBar/CoinB") == "555");
    // Both texts watch one shared flag, and the first to see it shows the new count and clears it.
    // The sum leaves open which of the two that is.
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(CoinCount::updateCount);
}

TEST(GameController, WinningHidesTheLevelBarAndStopsInput) {
    FlowScene f;
    ASSERT_TRUE(f.Load());
    // The panel and interaction are switched on first, so the checks show that EnableGameWin
    // turned them off.
    f.gm->SetBackPanel(true);
    InteractionHandler::AllowInteraction = true;
    f.gm->EnableGameWin();
    EXPECT_FALSE(f.Find("UI/BackPanel")->activeSelf());
    EXPECT_TRUE(f.Find("UI/CoinBar")->activeSelf());
    EXPECT_FALSE(InteractionHandler::AllowInteraction);
    EXPECT_TRUE(f.w().log.Contains("PAssing the point to enable gamewin popup"));
}
