/*
 * Drives an AdsHandler loaded from a scene through the whole life of its ads, from the consent
 * gate to the single interstitials, banners and rewards, with fakes in place of the ad, consent,
 * network and crash-report services. The tests set what a fake will report, step the world by
 * frames or seconds, and then read the fake's counters, the log or the node states. The handler
 * acts over several frames, so the steps between a change and its check matter. Saved preferences,
 * the time scale and the clock are process-wide state that the handler reads and several tests
 * alter directly.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/services/ConnectToInternet.h"
#include "services/AdsSceneFixture.h"

namespace {
// The count runs on for the whole life of the scene's fakes, so tests that ask repeatedly compare
// against a cumulative total, not against the effect of the latest call.
int Interstitials(AdsScene& s) {
    return s.fakes.ads->interstitialsShown;
}
}  // namespace

TEST(AdConsentGate, WaitsForTheNetworkThenThePolicyThenConsent) {
    AdsScene s;
    // The policy is accepted while the network is down, so the network alone holds the request
    // back in this first stage.
    s.fakes.net->reachable = false;
    s.AcceptPolicy();
    ASSERT_TRUE(s.Load());
    s.w().StepSeconds(3.0f);
    EXPECT_TRUE(s.fakes.consent->requests.empty()) << "offline: consent is not even asked";
    EXPECT_FALSE(s.fakes.ads->started);
    EXPECT_FALSE(s.Find("/AdsHandler/Canvas/AdsConfig")->activeSelf());

    // Taking the acceptance away before the network returns leaves the policy as the one unmet
    // condition, which proves that each of the two blocks by itself.
    Prefs::Shared().DeleteKey(SharedPref::PolicyPopupApear);
    s.fakes.net->reachable = true;
    s.w().StepSeconds(1.0f);
    EXPECT_TRUE(s.fakes.consent->requests.empty()) << "the policy is not accepted yet";

    s.AcceptPolicy();
    s.w().Step(2);
    ASSERT_EQ(s.fakes.consent->requests.size(), 1u);
    // This refers to an element inside the vector, so it may be read only until another request is
    // appended, which could move the elements.
    const ConsentRequest& r = s.fakes.consent->requests[0];
    EXPECT_EQ(r.testDeviceIds.size(), 2u);
    EXPECT_FALSE(r.debugRegionEea) << "debug region only in test mode";
    EXPECT_FALSE(r.underAgeOfConsent);
    EXPECT_TRUE(s.w().log.Contains("privacy wait"));
    EXPECT_FALSE(s.fakes.ads->started);

    // The permission is set before the answer is delivered, because the handler consults the
    // service in response to that answer.
    s.fakes.consent->canRequestAds = true;
    s.fakes.consent->Answer();  // no form available, ads allowed
    s.w().Step(2);
    EXPECT_TRUE(s.w().log.Contains("ConsentForm not available for other countries"));
    EXPECT_TRUE(s.fakes.ads->started);
    EXPECT_TRUE(s.Find("/AdsHandler/Canvas/AdsConfig")->activeSelf());
    EXPECT_FALSE(s.Find("/AdsHandler/Canvas/TestButtons")->activeSelf());
    EXPECT_EQ(s.fakes.crashReports->checks, 1);
    EXPECT_TRUE(s.fakes.crashReports->fatal) << "an available check turns crash reports on";

    // The banner waits for the service and then for its view.
    EXPECT_FALSE(s.fakes.ads->bannerShown);
    // Initialisation and creation of the banner view are raised separately, with frames in
    // between, to show that the first is not enough for the banner to appear.
    s.fakes.ads->initialised = true;
    s.w().Step(3);
    EXPECT_FALSE(s.fakes.ads->bannerShown);
    s.fakes.ads->bannerCreated = true;
    s.w().Step(3);
    EXPECT_TRUE(s.fakes.ads->bannerShown);
    EXPECT_EQ(s.fakes.ads->bannerPosition, AdPosition::Bottom);
    EXPECT_TRUE(s.ads->bannerOnScreen);
}

TEST(AdConsentGate, EachConsentOutcomeOpensOrHoldsTheGate) {
    // One row describes what the consent service reports and what must follow. The two error
    // fields are handed to Answer at the load and show stages, while opens is the expected state
    // of both the ad service and the handler's consent flag.
    struct Case {
        const char* name;
        bool formAvailable;
        ConsentStatus status;
        bool canRequestAds;
        const char* loadError;
        const char* showError;
        bool opens;
        const char* logLine;
    };
    // The status alone does not decide: the two Obtained rows differ in canRequestAds and end
    // differently. In the last two rows ads would be allowed, yet the gate stays shut because the
    // form failed.
    const Case cases[] = {
        {"no form, ads allowed", false, ConsentStatus::NotRequired, true, "", "", true,
         "ConsentForm not available for other countries"},
        {"no form, ads not allowed", false, ConsentStatus::Unknown, false, "", "", false,
         "ConsentForm not available for other countries"},
        {"form, already obtained", true, ConsentStatus::Obtained, true, "", "", true,
         "Consent already obtained"},
        {"form, obtained as a no", true, ConsentStatus::Obtained, false, "", "", false,
         "Consent already obtained"},
        {"form, not required", true, ConsentStatus::NotRequired, true, "", "", true,
         "Consent not required"},
        {"form shown and answered yes", true, ConsentStatus::Required, true, "", "", true,
         "Activate AdsHandler true"},
        {"form shown and answered no", true, ConsentStatus::Required, false, "", "", false,
         "Activate AdsHandler"},
        {"form fails to load", true, ConsentStatus::Required, true, "load failed", "", false,
         "load failed"},
        {"form fails to show", true, ConsentStatus::Required, true, "", "show failed", false,
         "show failed"},
    };
    for (const Case& c : cases) {
        AdsScene s;
        s.AcceptPolicy();
        ASSERT_TRUE(s.Load()) << c.name;
        // The service's state goes in after the load but before the first step, so it is in place
        // before the handler's request gets any answer.
        s.fakes.consent->formAvailable = c.formAvailable;
        s.fakes.consent->status = c.status;
        s.fakes.consent->canRequestAds = c.canRequestAds;
        s.w().Step(2);
        s.fakes.consent->Answer();  // the info update
        // The number of answers depends on the row. Without a form there is just the info update;
        // an Obtained or NotRequired row with a form adds the load; a Required row whose form
        // loads adds the showing. So "form fails to load" takes two answers and "form fails to
        // show" takes three.
        if (c.formAvailable) {
            EXPECT_EQ(s.fakes.consent->formsLoaded, 1) << c.name;
            s.fakes.consent->Answer(c.loadError);
            if (c.status == ConsentStatus::Required && !*c.loadError) {
                EXPECT_EQ(s.fakes.consent->formsShown, 1) << c.name;
                s.fakes.consent->Answer(c.showError);
            }
        }
        // A full second gives an open gate time to start the service, and gives a closed one time
        // to go wrong before the check.
        s.w().StepSeconds(1.0f);
        EXPECT_EQ(s.fakes.ads->started, c.opens) << c.name;
        EXPECT_EQ(s.ads->hasSetConsent, c.opens) << c.name;
        EXPECT_TRUE(s.w().log.Contains(c.logLine)) << c.name;
    }
}

TEST(AdConsentGate, AnInfoUpdateErrorAsksAgainAndTestModeAsksForTheDebugRegion) {
    AdsScene s;
    s.AcceptPolicy();
    ASSERT_TRUE(s.Load());
    // Test mode is switched on before the first step because the debug region is part of the
    // request, which is put together during the steps that follow.
    s.ads->test = true;
    s.w().Step(2);
    ASSERT_EQ(s.fakes.consent->requests.size(), 1u);
    // No step comes between this error and the next check, so the second request must be made
    // while the error is being delivered rather than on a later frame.
    s.fakes.consent->Answer("no connection to the consent server");
    EXPECT_EQ(s.fakes.consent->requests.size(), 2u) << "asked again at once";
    EXPECT_TRUE(s.fakes.consent->requests[1].debugRegionEea);
    EXPECT_TRUE(s.w().log.Contains("no connection to the consent server"));
    s.fakes.consent->canRequestAds = true;
    s.fakes.consent->Answer();
    s.w().Step(2);
    EXPECT_TRUE(s.fakes.ads->started);
    EXPECT_TRUE(s.fakes.ads->testAds);
    EXPECT_TRUE(s.Find("/AdsHandler/Canvas/TestButtons")->activeSelf()) << "test mode";
}

TEST(AdConsentGate, AConsentServiceThatFailsOnTheSpotDoesNotOverflowTheStack) {
    // A service that answers every request at once with an error: the retries may not nest
    // without end.
    class FailingConsent final : public ConsentService {
    public:
        int requests = 0;
        // The callback runs inside the request itself, so a handler that asked again directly from
        // it would go one level deeper per error, close to 5000 levels in all. The 5000th request
        // gets no answer, which ends the chain and lets the test finish.
        void RequestInfoUpdate(const ConsentRequest&, Done done) override {
            ++requests;
            if (requests < 5000) done("offline");
        }
        bool FormAvailable() const override { return false; }
        bool CanRequestAds() const override { return true; }
        ConsentStatus Status() const override { return ConsentStatus::Unknown; }
        void LoadForm(Done) override {}
        void ShowForm(Done) override {}
    };
    AdsScene s;
    auto consent = std::make_unique<FailingConsent>();
    // Ownership moves into the service set below and leaves the unique_ptr null, so this plain
    // pointer is the way to read the count afterwards. It stays valid while the set keeps the
    // service alive.
    FailingConsent* raw = consent.get();
    Services::Set set;
    set.consent = std::move(consent);
    set.net = std::make_unique<FakeNetwork>();
    // The replacement set is installed before the scene loads, so the handler meets the failing
    // service from its first request. Being declared after the scene, it is also destroyed before
    // it.
    ScopedServices scoped(std::move(set));
    s.AcceptPolicy();
    ASSERT_TRUE(s.Load());
    s.w().StepSeconds(3.0f);
    EXPECT_GE(raw->requests, 5000);
}

TEST(AdConsentGate, ADependencyFailureIsLoggedAndLeavesCrashReportsOff) {
    AdsScene s;
    s.fakes.crashReports->answer = DependencyStatus::UnavailableUpdating;
    // Holding the answer back until after the gate has opened shows that the ads start without
    // waiting for the dependency check.
    s.fakes.crashReports->answerLater = true;
    ASSERT_TRUE(s.Load());
    s.OpenGate();
    EXPECT_TRUE(s.fakes.ads->started);
    EXPECT_TRUE(s.fakes.crashReports->Answer());
    EXPECT_FALSE(s.fakes.crashReports->fatal);
    EXPECT_TRUE(s.w().log.Contains("UnavailableUpdating"));
}

TEST(AdMoments, EachMomentShowsItsInterstitialOnlyWhenTheContentTurnsItOn) {
    // Pointers to members let one loop body cover every moment: on selects the switch to set and
    // show the method to call on the handler.
    struct Moment {
        bool AdsHandler::*on;
        void (AdsHandler::*show)();
        const char* name;
    };
    // Dish shift is governed by the same switch as game over, so the four moments depend on three
    // switches.
    const Moment moments[] = {
        {&AdsHandler::pauseAdsSwitch, &AdsHandler::ShowAdsAtPause, "pause"},
        {&AdsHandler::gameLossAdsSwitch, &AdsHandler::ShowAdsAtGameOver, "game over"},
        {&AdsHandler::gameWinAdsSwitch, &AdsHandler::ShowAdsAtGameWin, "game win"},
        {&AdsHandler::gameLossAdsSwitch, &AdsHandler::ShowAdOnDishShift, "dish shift"},
    };
    for (const Moment& m : moments) {
        for (bool on : {false, true}) {
            // A new scene for each combination starts the interstitial count at zero, so the
            // expected value is simply 1 or 0.
            AdsScene s;
            ASSERT_TRUE(s.Load());
            s.OpenGate();
            s.NoCap();
            // The member access m.on binds tighter than ->*, so this assigns through the selected
            // switch. The call further down needs its parentheses, because a plain m.show() would
            // bind first.
            s.ads->*m.on = on;
            // A save from an earlier version still says "on": it has no say any more.
            Prefs::Shared().SetInt(SharedPref::CanShowPauseAds, 1);
            Prefs::Shared().SetInt(SharedPref::CanShowGameLossAds, 1);
            Prefs::Shared().SetInt(SharedPref::CanShowGameWinAds, 1);
            (s.ads->*m.show)();
            EXPECT_EQ(Interstitials(s), on ? 1 : 0) << m.name << " on " << on;
        }
    }
}

TEST(AdMoments, PopupClosingsCountOnlyWhileSwitchedOnAndShowEveryThird) {
    for (bool on : {false, true}) {
        AdsScene s;
        ASSERT_TRUE(s.Load());
        s.OpenGate();
        s.NoCap();
        s.ads->popupAdsSwitch = on;
        // Running totals, indexed by closing - 1: the third closing brings the first ad and the
        // sixth the second, while the closings between them leave the total as it was.
        const int expectedAds[] = {0, 0, 1, 1, 1, 2};
        for (int closing = 1; closing <= 6; ++closing) {
            s.ads->ShowPopupsAds();
            if (on) {
                // The stored count keeps growing past an ad instead of going back to zero, so it
                // equals the number of closings. The default of -1 makes a missing key fail the
                // comparison.
                EXPECT_EQ(Prefs::Shared().GetInt(SharedPref::PopupAdsSkipCount, -1), closing);
                EXPECT_EQ(Interstitials(s), expectedAds[closing - 1]) << "closing " << closing;
            } else {
                EXPECT_FALSE(Prefs::Shared().HasKey(SharedPref::PopupAdsSkipCount))
                    << "switched off: nothing counted";
                EXPECT_EQ(Interstitials(s), 0);
            }
        }
    }
}

TEST(AdMoments, TheSwitchesAreNeverSavedAndOnesAnEarlierVersionSavedAreDropped) {
    FakeServices fakes;
    GameWorld g;
    // The old keys are written before the scene is loaded, so the handler finds them when it
    // starts, as it would with an existing save.
    for (const std::string* key : {&SharedPref::CanShowPopupAds, &SharedPref::CanShowPauseAds,
                                   &SharedPref::CanShowGameLossAds, &SharedPref::CanShowGameWinAds})
        Prefs::Shared().SetInt(*key, 1);
    // Two switches are named in the content and the other two are left out, which allows both a
    // content value and a default to be checked against the saved 1s.
    ASSERT_TRUE(g.w().LoadSceneText(R"({ "name": "S", "nodes": [ { "name": "Ads", "components": [
        { "type": "AdsHandler", "popupAdsSwitch": true, "gameWinAdsSwitch": true } ] } ] })"));
    g.w().Step(2);
    for (const std::string* key : {&SharedPref::CanShowPopupAds, &SharedPref::CanShowPauseAds,
                                   &SharedPref::CanShowGameLossAds, &SharedPref::CanShowGameWinAds})
        EXPECT_FALSE(Prefs::Shared().HasKey(*key)) << *key;
    ASSERT_NE(AdsHandler::Instance, nullptr);
    EXPECT_TRUE(AdsHandler::Instance->popupAdsSwitch);
    // The save held 1 for this switch and the content does not mention it, so a handler that still
    // read the save would give true here.
    EXPECT_FALSE(AdsHandler::Instance->pauseAdsSwitch) << "off unless the content says on";
    EXPECT_TRUE(g.w().log.Contains("Ad switches an earlier version wrote"));
}

TEST(InterstitialCap, FirstLevelsWinsBetweenAndPlayBetweenEachHoldItOff) {
    AdsScene s;
    ASSERT_TRUE(s.Load());
    s.OpenGate();
    s.ads->gameWinAdsSwitch = true;
    // Notes the wins, lets the time pass, asks once and returns the running total. A refused
    // request uses nothing up: wins and seconds from earlier calls still count towards the next
    // one.
    const auto win = [&](int wins, float seconds) {
        for (int i = 0; i < wins; ++i) s.ads->LevelWon();
        s.w().StepSeconds(seconds);
        s.ads->ShowAdsAtGameWin();
        return Interstitials(s);
    };
    // Three wins and 100 seconds are enough for the other two limits, so the level is what refuses
    // here. Raising it to 4 lets the very same wins and time through, with nothing added.
    Prefs::Shared().SetInt(SharedPref::HighestLevel, 3);
    EXPECT_EQ(win(3, 100.0f), 0) << "none in the first three levels";
    EXPECT_STREQ(s.ads->InterstitialRefusal(), "the player is in the first levels");
    Prefs::Shared().SetInt(SharedPref::HighestLevel, 4);
    EXPECT_EQ(win(0, 0.0f), 1) << "level 4, three wins, 100 s of play";
    EXPECT_EQ(win(1, 30.0f), 1) << "one win since the last";
    EXPECT_EQ(win(1, 30.0f), 1) << "two wins, but only 60 s of play since the last";
    // The play time adds up over the refused calls: 30 + 30 + 31 = 91 seconds. Two wins were
    // already there at 60 seconds, so the missing part was time.
    EXPECT_EQ(win(0, 31.0f), 2) << "two wins and 91 s";

    // A rewarded video is a full-screen ad too: the stretch of play starts after it.
    s.fakes.ads->rewardedReady = true;
    EXPECT_EQ(win(2, 100.0f), 3);
    for (int i = 0; i < 2; ++i) s.ads->LevelWon();
    s.w().StepSeconds(100.0f);
    // Two wins and 100 seconds are already in hand, so without the restart the next request would
    // show an ad. The video restarts the time but not the wins: a further 1 + 90 seconds with no
    // new win is enough for the fourth interstitial.
    s.ads->ShowRewardedAds([] {}, "");
    s.w().StepSeconds(5.0f);
    ASSERT_TRUE(s.fakes.ads->EarnReward());
    // Six frames are enough for the reward callback, which runs five frames after the reward is
    // earned, to finish before the cap is tried again.
    s.w().Step(6);
    EXPECT_EQ(win(0, 1.0f), 3) << "right after a rewarded video";
    EXPECT_EQ(win(0, 90.0f), 4);

    // The rating prompt counts the same way, and so does the ad break: no countdown to an
    // interstitial the cap would refuse.
    EXPECT_EQ(win(2, 100.0f), 5);
    for (int i = 0; i < 2; ++i) s.ads->LevelWon();
    s.w().StepSeconds(100.0f);
    // Wins and time are again sufficient at this point, so the noted break is the reason that both
    // the countdown and the direct request are refused.
    s.ads->NoteBreak();
    s.ads->ShowInterAdAfterCountDown();
    EXPECT_FALSE(s.ads->AdpopUpCheck);
    EXPECT_EQ(win(0, 1.0f), 5);
}

TEST(AdMoments, NothingIsShownBeforeTheServiceIsUpOrWithNothingReady) {
    AdsScene s;
    ASSERT_TRUE(s.Load());
    // With the cap lifted, the switch on and an interstitial ready, the service that has not
    // started is what stops the interstitial. The second half turns this round: the service is up
    // but no ad is ready.
    s.NoCap();
    s.ads->gameWinAdsSwitch = true;
    s.fakes.ads->interstitialReady = true;
    s.ads->ShowAdsAtGameWin();
    s.ads->ShowInterAds();
    s.ads->ShowBannerAd(1);
    s.ads->ShowMrecBanner(0);
    s.ads->ShowAppOpen();
    EXPECT_EQ(Interstitials(s), 0);
    EXPECT_FALSE(s.fakes.ads->bannerShown);
    EXPECT_FALSE(s.fakes.ads->mrecShown);
    EXPECT_EQ(s.fakes.ads->appOpensShown, 0);
    s.OpenGate();
    s.fakes.ads->interstitialReady = false;
    s.ads->ShowAdsAtGameWin();
    EXPECT_EQ(Interstitials(s), 0);
}

TEST(AdBreak, CountsDownThreeToZeroThenShowsOneInterstitial) {
    AdsScene s;
    ASSERT_TRUE(s.Load());
    s.OpenGate();
    s.NoCap();
    Node* popup = s.Find("/AdsHandler/Canvas/AdBreak");
    Text* digit = s.Find("/AdsHandler/Canvas/AdBreak/Digit")->GetComponent<Text>();
    s.ads->ShowInterAdAfterCountDown();
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_TRUE(s.ads->AdpopUpCheck);
    EXPECT_EQ(digit->text, "3");
    s.w().Step(3);
    EXPECT_LT(popup->localScale().y, 1.0f) << "it unfolds";
    // If this restarted the countdown or queued another one, the collected digits or the final
    // count of one interstitial would differ.
    s.ads->ShowInterAdAfterCountDown();  // a second request while one runs
    s.w().StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(popup->localScale().y, 1.0f);
    std::string seen;
    // The limit of 160 frames keeps a popup that never closes from hanging the test. A digit is
    // added only when it differs from the last one collected, so "3" held for many frames gives
    // one character; the empty check comes first because back() needs a non-empty string.
    for (int i = 0; i < 160 && popup->activeSelf(); ++i) {
        if (seen.empty() || seen.back() != digit->text.back()) seen += digit->text;
        s.w().Step();
    }
    EXPECT_EQ(seen, "3210");
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_FALSE(s.ads->AdpopUpCheck);
    EXPECT_EQ(Interstitials(s), 1) << "one break, one interstitial";
}

TEST(AdBreak, TheTimerTriesEvery85RealSecondsWhetherOrNotAnAdIsReady) {
    AdsScene s;
    ASSERT_TRUE(s.Load());
    s.OpenGate();
    s.NoCap();
    s.fakes.ads->interstitialReady = false;
    s.ads->StartTimer();
    Time::timeScale = 0.0f;  // the ad timer counts real time
    s.w().StepSeconds(84.5f);
    EXPECT_EQ(s.ads->seconds, 84);
    // This brings the total to 85.5 seconds. The attempt at 85 finds no ad, and the counter has
    // begun again, so it reads at most 1 instead of waiting at 85 for an ad to load.
    s.w().StepSeconds(1.0f);
    EXPECT_FALSE(s.ads->AdpopUpCheck) << "nothing ready: no break";
    EXPECT_LE(s.ads->seconds, 1) << "the count starts again";
    Time::timeScale = 1.0f;
    s.fakes.ads->interstitialReady = true;
    // The half second left over from the failed attempt carries on, so the next attempt comes at
    // 170 of the 170.5 seconds and the countdown has just begun when it is checked.
    s.w().StepSeconds(85.0f);
    EXPECT_TRUE(s.ads->AdpopUpCheck);
    s.w().StepSeconds(3.0f);
    EXPECT_EQ(Interstitials(s), 1);
}

TEST(RewardedVideos, TheRewardRunsFiveFramesLaterAndOnlyTheLastCallbackStored) {
    AdsScene s;
    ASSERT_TRUE(s.Load());
    s.OpenGate();
    int first = 0, second = 0;
    s.fakes.ads->rewardedReady = false;
    // The first callback is offered while no video is ready. It must be neither run now nor kept,
    // or the reward of the later video would pay it out too, which the last check of the test
    // rules out.
    s.ads->ShowRewardedAds([&] { ++first; }, "");
    EXPECT_EQ(s.fakes.ads->rewardedShown, 0);
    EXPECT_FALSE(s.fakes.ads->EarnReward()) << "none was showing";
    s.w().Step(10);
    EXPECT_EQ(first, 0) << "no video, no reward";

    s.fakes.ads->rewardedReady = true;
    s.ads->ShowRewardedAds([&] { ++second; }, "");
    EXPECT_EQ(s.fakes.ads->rewardedShown, 1);
    ASSERT_TRUE(s.fakes.ads->EarnReward());
    // Four frames and then one more pin the delay to exactly five: a reward paid a frame early
    // fails the first check, and one paid a frame late fails the second.
    s.w().Step(4);
    EXPECT_EQ(second, 0) << "the reward waits five frame ends";
    s.w().Step(1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
}

TEST(AppOpen, AFocusChangeNeverAsksForTheAppOpenAd) {
    AdsScene s;
    ASSERT_TRUE(s.Load());
    s.OpenGate();
    // Pausing and resuming stands in for the player leaving the game and coming back, here with
    // the gate already open.
    Engine::Get().SetPaused(true);
    Engine::Get().SetPaused(false);
    EXPECT_EQ(s.fakes.ads->appOpensShown, 0);
}

TEST(AppOpen, AtMostOneCardADayWhateverTheStarts) {
    AdsScene s;
    // The fake clock is handed over to the shared slot before the scene loads, so the plain
    // pointer is what moves time forward later. The previous clock is kept to be put back at the
    // end.
    auto clock = std::make_unique<FakeClock>(1'700'000'000);
    FakeClock* c = clock.get();
    auto previous = Clock::SetShared(std::move(clock));
    ASSERT_TRUE(s.Load());
    s.OpenGate();
    // Runs the start routine again in the same scene, so what carries over between the calls is
    // the memory of the last card shown. The value returned is the running total.
    const auto start = [&] {
        s.ads->StartRoutine(s.ads->ShowAppOpenAtStart());
        s.w().Step(3);
        return s.fakes.ads->appOpensShown;
    };
    EXPECT_EQ(start(), 1);
    EXPECT_EQ(start(), 1) << "a second start the same day";
    c->Advance(3600);
    EXPECT_EQ(start(), 1);
    // Together with the hour before, this is 25 hours after the first card, which falls on a new
    // day however the day is counted.
    c->Advance(24 * 3600);
    EXPECT_EQ(start(), 2) << "the next day";
    // Putting the old clock back releases the fake one, so c must not be used after this.
    Clock::SetShared(std::move(previous));
}

TEST(AppOpen, TheStartRoutineWaitsForTheServiceAndALoadedAd) {
    AdsScene s;
    ASSERT_TRUE(s.Load());
    // The routine is started before the policy, the consent or the service is in place, and it is
    // never started again. It has to keep waiting through every later stage to show its ad at the
    // end.
    s.ads->StartRoutine(s.ads->ShowAppOpenAtStart());
    s.w().StepSeconds(1.0f);
    s.AcceptPolicy();
    s.fakes.consent->canRequestAds = true;
    s.w().StepUntil([&] { return s.fakes.consent->Waiting() > 0; }, 10);
    s.fakes.consent->Answer();
    s.fakes.ads->initialised = true;
    s.w().StepSeconds(1.0f);
    // The service is up by now, so the ad that has not loaded is the last thing the routine waits
    // for; it shows within two frames of that changing.
    EXPECT_EQ(s.fakes.ads->appOpensShown, 0);
    s.fakes.ads->appOpenReady = true;
    s.w().Step(2);
    EXPECT_EQ(s.fakes.ads->appOpensShown, 1);
}

TEST(AdsHandlerLife, ALaterCopyDestroysItselfAndTheFirstSurvivesSceneLoads) {
    AdsScene s;
    ASSERT_TRUE(s.Load());
    AdsHandler* first = s.ads;
    // The same scene is loaded a second time, which brings in another handler while the first is
    // alive. The steps after it give the copy time to remove itself.
    ASSERT_TRUE(s.w().LoadSceneText(ReadFixture("game/ads_scene.json"), "again.json"));
    s.w().Step(2);
    EXPECT_EQ(AdsHandler::Instance, first);
    int handlers = 0;
    // Every scene is searched because the surviving handler need not be in the one loaded last.
    // The comparison adds 1 for a node that still carries the component and 0 for one that does
    // not.
    for (const auto& scene : Engine::Get().Scenes())
        if (Node* n = scene->Root()->Find("AdsHandler"))
            handlers += n->GetComponent<AdsHandler>() != nullptr;
    EXPECT_EQ(handlers, 1);
    EXPECT_EQ(Time::targetFrameRate, 60);
}

TEST(AdsPopups, PrivacyAndNoInternetButtons) {
    AdsScene s;
    ASSERT_TRUE(s.Load());
    s.ads->SetPrivacyPolicy();
    EXPECT_EQ(Prefs::Shared().GetString(SharedPref::PolicyPopupApear), "true");
    EXPECT_FALSE(s.Find("/AdsHandler/Canvas/Privacy")->activeSelf());

    s.fakes.net->reachable = false;
    // Time is stopped by hand to imitate a game held by the panel. A refused close must leave it
    // at 0, and a successful one must set it back to 1, or the game would stay frozen behind a
    // closed panel.
    Time::timeScale = 0.0f;
    s.ads->CloseNoInternet();
    EXPECT_TRUE(s.Find("/AdsHandler/Canvas/NoInternet")->activeSelf()) << "still offline";
    EXPECT_EQ(Time::timeScale, 0.0f);
    s.fakes.net->reachable = true;
    s.ads->CloseNoInternet();
    EXPECT_FALSE(s.Find("/AdsHandler/Canvas/NoInternet")->activeSelf());
    EXPECT_EQ(Time::timeScale, 1.0f);
}

TEST(AdsPopups, DebugButtonsAskTheServiceOnlyWhileForced) {
    AdsScene s;
    ASSERT_TRUE(s.Load());
    s.OpenGate();
    // The gate is open here, so the missing force setting is what makes both buttons do nothing;
    // the same calls work once it is on.
    s.ads->ForceInter();
    s.ads->ForceReward();
    EXPECT_EQ(Interstitials(s), 0);
    EXPECT_EQ(s.fakes.ads->rewardedShown, 0);
    s.ads->ToggleForceNexo(true);
    s.ads->ForceInter();
    s.ads->ForceReward();
    s.ads->ForceBanner();
    EXPECT_EQ(Interstitials(s), 1);
    EXPECT_EQ(s.fakes.ads->rewardedShown, 1);
    // The forced banner goes to the top, whereas the regular one after consent sits at the bottom.
    EXPECT_EQ(s.fakes.ads->bannerPosition, AdPosition::Top);
    s.ads->ToggleForceNexo(false);
    s.ads->ForceAppopen();
    EXPECT_EQ(s.fakes.ads->appOpensShown, 1) << "app-open is forced at any time";
}

TEST(ShowHideMrecAndNoInternet, MrecFollowsItsScreenAndThePanelHoldsTheGame) {
    AdsScene s;
    ASSERT_TRUE(s.Load());
    s.OpenGate();
    // No step follows either change of the node, so showing and hiding must happen during
    // SetActive itself.
    s.Find("/Mrec")->SetActive(true);
    EXPECT_TRUE(s.fakes.ads->mrecShown);
    EXPECT_EQ(s.fakes.ads->mrecPosition, AdPosition::Top);
    s.Find("/Mrec")->SetActive(false);
    EXPECT_FALSE(s.fakes.ads->mrecShown);

    auto* connect = s.Find("/Connect")->GetComponent<ConnectToInternet>();
    Node* panel = s.Find("/Panel");
    s.fakes.net->reachable = false;
    // One frame without a connection is enough to raise the panel and stop time. Frames still run
    // at a time scale of 0, which is how the later steps can show that a returning connection does
    // not lift the panel by itself.
    s.w().Step();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Time::timeScale, 0.0f);
    connect->IsConnect();
    EXPECT_TRUE(panel->activeSelf()) << "the button does nothing while offline";
    s.fakes.net->reachable = true;
    s.w().Step(10);
    EXPECT_TRUE(panel->activeSelf()) << "stays up until the player presses the button";
    EXPECT_EQ(Time::timeScale, 0.0f);
    // Closing takes both the press and a connection: the earlier press came while offline, and the
    // ten frames online came without a press.
    connect->IsConnect();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(Time::timeScale, 1.0f);
}
