/*
 * Checks what follows a win: an ad, the rate popup or the store's review flow. The schedule tests
 * call the two pure functions with plain counts, which pins down the order without a scene. The
 * in-game tests load the game scene over fake services and read the outcome from the fakes'
 * counters, the spawned popup and the saved counts. Those counts live in Prefs, so a test reaches
 * a late win by writing the count just below it before asking for the next one.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/services/AdsHandler.h"
#include "game/services/RatePrompt.h"
#include "platform/fake/FakeServices.h"
#include "support/GameWorld.h"

using After = RatePrompt::AfterWin;

// The argument is the number of wins counted before this one, so index 2 is the third win and
// index 5 the sixth. Past the table the turns come back five apart: the popup at 9, 14 and 19, the
// interstitial at 7, 12, 17 and 22.
TEST(RateSchedule, FifteenWinsOfAPlayerWhoNeverRates) {
    const After G = After::GameWinAd, I = After::Interstitial, P = After::RatePopup,
                R = After::ReviewFlow;
    const After expected[] = {G, G, P, G, I, R, G, I, G, P, G, G, I, G, P};
    for (int n = 0; n < 15; ++n) EXPECT_EQ(RatePrompt::ScheduleFor(n, false), expected[n]) << n;
    EXPECT_EQ(RatePrompt::ScheduleFor(19, false), After::RatePopup);
    EXPECT_EQ(RatePrompt::ScheduleFor(22, false), After::Interstitial);
}

// The first four counts would bring the popup or the review flow to an unrated player and fall
// back to the game-win ad here. The other four are interstitial turns and stay as they are.
TEST(RateSchedule, ARatedPlayerIsNeverAskedAgainButKeepsTheInterstitials) {
    struct Case {
        int n;
        After after;
    };
    const Case cases[] = {{2, After::GameWinAd},     {5, After::GameWinAd},
                          {9, After::GameWinAd},     {14, After::GameWinAd},
                          {4, After::Interstitial},  {7, After::Interstitial},
                          {12, After::Interstitial}, {17, After::Interstitial}};
    for (const Case& c : cases) EXPECT_EQ(RatePrompt::ScheduleFor(c.n, true), c.after) << c.n;
}

TEST(RateSchedule, TheSecondScheduleOverItsWinCounts) {
    using S = RatePrompt::SbrStep;
    struct Case {
        bool canRate, rateUs;
        int m;
        S step;
    };
    // Here m includes the current win, unlike the count of the first schedule. Without canRate
    // even the popup's win 3 gives just the ad. At 6 the review flow runs whether or not the
    // player has rated, while a rating turns the popup at 10 into an ad.
    const Case cases[] = {
        {false, false, 3, S::GameWinAdOnly}, {true, false, 6, S::ReviewFlow},
        {true, true, 6, S::ReviewFlow},      {true, false, 3, S::RatePopup},
        {true, false, 10, S::RatePopup},     {true, false, 15, S::RatePopup},
        {true, false, 5, S::GameWinAd},      {true, false, 11, S::GameWinAd},
        {true, true, 10, S::GameWinAd},      {true, false, 1, S::GameWinAd},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RatePrompt::SbrFor(c.canRate, c.rateUs, c.m), c.step)
            << c.canRate << c.rateUs << " m " << c.m;
}

namespace {
// The game scene with an ad controller whose service has everything ready, the game-win
// moment on and no cap, so every request shows in the fake's counts.
struct WinScene {
    // Members are built in this order and destroyed in reverse, so the services exist before the
    // world and outlive it.
    FakeServices fakes;
    GameWorld g;
    GameManager* gm = nullptr;
    RatePrompt* prompt = nullptr;

    bool Load() {
        if (!g.w().LoadSceneFile("scenes/Main.json")) return false;
        // The game scene is loaded on its own here, without the loading scene that normally brings
        // the ad controller along, so one is added by hand.
        AdsHandler* ads = g.w().CreateNode("Ads")->AddComponent<AdsHandler>();
        fakes.ads->initialised = fakes.ads->interstitialReady = true;
        ads->gameWinAdsSwitch = true;
        // The schedule alone: the cap over it has tests of its own.
        ads->firstAdLevel = ads->winsPerInterstitial = 0;
        ads->interstitialGapSeconds = 0.0f;
        // Normally saved by the settings holder of the loading scene; the Rate button opens this
        // address.
        Prefs::Shared().SetString(SharedPref::packageURL, "https://example.org/carhop");
        // The manager and its prompt are read only after a first frame has run.
        g.w().Step();
        gm = GameManager::instance;
        prompt = gm ? gm->GetComponent<RatePrompt>() : nullptr;
        return gm && prompt && AdsHandler::Instance;
    }
    // Gives null once the popup is destroyed, so the tests can compare it directly.
    Node* Popup() const { return prompt->spawnedRatePopup.Get(); }
};
}  // namespace

TEST(RatePromptInGame, TheThirdWinShowsTheRatePopupWhoseButtonsWork) {
    WinScene s;
    ASSERT_TRUE(s.Load());
    // Each call counts one win, so the three calls run the turns for counts 0, 1 and 2: ad, ad,
    // popup.
    s.gm->ShowCustomePopups();
    s.gm->ShowCustomePopups();
    EXPECT_EQ(s.fakes.ads->interstitialsShown, 2) << "two game-win ads";
    EXPECT_EQ(s.Popup(), nullptr);
    s.gm->ShowCustomePopups();
    Node* popup = s.Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->activeInHierarchy());
    EXPECT_EQ(popup->parent(), s.gm->general.mainMenu->parent());
    EXPECT_EQ(s.fakes.ads->interstitialsShown, 2) << "no ad with the popup";
    EXPECT_EQ(Prefs::Shared().GetInt("WinCount"), 3);

    // Rate twice: the store opens twice, the popup stays.
    for (int press = 1; press <= 2; ++press) {
        ASSERT_TRUE(Input::ClickNode(popup->Find("PopupBg/RateBtn")));
        s.g.w().Step();
        EXPECT_EQ(s.fakes.url->opened.size(), static_cast<std::size_t>(press));
    }
    EXPECT_EQ(s.fakes.url->opened[0], "https://example.org/carhop");
    EXPECT_EQ(Prefs::Shared().GetString("IsRate"), "true");
    EXPECT_EQ(Prefs::Shared().GetString(SharedPref::RateUs), "true");
    EXPECT_EQ(s.Popup(), popup);

    ASSERT_TRUE(Input::ClickNode(popup->Find("PopupBg/Nothanks")));
    // The popup is checked after two frames, so that its removal has finished.
    s.g.w().Step(2);
    EXPECT_EQ(s.Popup(), nullptr);
    EXPECT_EQ(s.fakes.ads->interstitialsShown, 3) << "no thanks asks for the game-win ad";
}

TEST(RatePromptInGame, TheSixthWinRunsTheReviewFlowAndAFailedRequestEndsQuietly) {
    for (const char* error : {"", "no review ticket"}) {
        WinScene s;
        ASSERT_TRUE(s.Load());
        s.fakes.storeReview->requestError = error;
        // Five wins already counted make the next one the sixth, whose turn is the review flow.
        Prefs::Shared().SetInt("WinCount", 5);
        // Drops what loading logged, so that the error count covers this win alone.
        s.g.w().log.Clear();
        s.gm->ShowCustomePopups();
        s.g.w().Step(3);
        EXPECT_EQ(s.fakes.storeReview->requests, 1) << error;
        // An empty error text starts with the zero terminator, so that case expects one launch and
        // the failing case none.
        EXPECT_EQ(s.fakes.storeReview->launches, *error ? 0 : 1) << error;
        EXPECT_EQ(s.fakes.ads->interstitialsShown, 0) << "no ad with the review flow";
        EXPECT_FALSE(s.prompt->reviewRunning);
        EXPECT_FALSE(s.prompt->_playReviewInfo);
        EXPECT_EQ(s.g.w().log.ErrorCount(), 0) << "nothing shown to the player";
        EXPECT_EQ(Prefs::Shared().GetString("IsRate", "false"), "false") << "nothing stored";
    }
}

TEST(RatePromptInGame, WinningRunsTheScheduleAndTheSecondScheduleNeedsCanRate) {
    WinScene s;
    ASSERT_TRUE(s.Load());
    s.gm->EnableGameWin();
    EXPECT_EQ(Prefs::Shared().GetInt("WinCount"), 1);
    EXPECT_EQ(s.fakes.ads->interstitialsShown, 1);

    // Without CanRate the second schedule still asks for its ad but must leave its own win count
    // unsaved.
    s.prompt->DoSbr();
    EXPECT_EQ(s.fakes.ads->interstitialsShown, 2);
    EXPECT_FALSE(Prefs::Shared().HasKey(SharedPref::GameWinCount)) << "nothing stored";

    Prefs::Shared().SetString(SharedPref::CanRate, "YES");
    // The count is raised before the schedule is asked, so 2 becomes 3 and brings the popup.
    Prefs::Shared().SetInt(SharedPref::GameWinCount, 2);
    s.prompt->DoSbr();
    EXPECT_NE(s.Popup(), nullptr) << "third counted win";
    EXPECT_EQ(Prefs::Shared().GetInt(SharedPref::GameWinCount), 3);
    EXPECT_TRUE(s.g.w().log.Contains("custome rate us open"));
    EXPECT_TRUE(s.g.w().log.Contains("gvC % rc == 0 False"));
}

TEST(RatePromptInGame, NoThanksOnTheRatePopupBringsNoInterstitialUnderTheCap) {
    WinScene s;
    ASSERT_TRUE(s.Load());
    AdsHandler* ads = AdsHandler::Instance;
    // Each limit of the cap is met on purpose: level 10 is past 4, three wins are more than 2, and
    // 100 s are more than 90. Only the popup itself can then be the reason why no ad follows.
    ads->firstAdLevel = 4;
    ads->winsPerInterstitial = 2;
    ads->interstitialGapSeconds = 90.0f;
    Prefs::Shared().SetInt(SharedPref::HighestLevel, 10);
    Prefs::Shared().SetInt("WinCount", 9);  // the tenth win asks for a rating
    for (int i = 0; i < 3; ++i) ads->LevelWon();
    s.g.w().StepSeconds(100.0f);
    s.gm->ShowCustomePopups();
    Node* popup = s.Popup();
    ASSERT_NE(popup, nullptr);
    // The tap comes 2 s after the popup, far inside the 90 s gap that the prompt starts afresh.
    s.g.w().StepSeconds(2.0f);
    ASSERT_TRUE(Input::ClickNode(popup->Find("PopupBg/Nothanks")));
    s.g.w().Step(2);
    EXPECT_EQ(s.Popup(), nullptr);
    EXPECT_EQ(s.fakes.ads->interstitialsShown, 0) << "an ad right after the rating prompt";
    // The next win, a stretch of play later, may have one again.
    ads->LevelWon();
    // The gap has run out again, and one new win is enough although two are required, so the
    // prompt restarts the clock but keeps the earlier wins. The saved count is now 10, a game-win
    // ad turn.
    s.g.w().StepSeconds(90.0f);
    s.gm->ShowCustomePopups();
    EXPECT_EQ(s.fakes.ads->interstitialsShown, 1);
}
