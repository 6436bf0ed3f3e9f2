/*
 * Takes the game's ads from consent to reward with coroutines and short entry points. Start
 * launches ConsentGate, which waits in turn for the network, the accepted policy and
 * hasSetConsent, then starts the ad service and hands over to BannerAtStart. The win, loss, pause,
 * popup and countdown moments end in ShowInterAds, where InterstitialRefusal weighs the level,
 * winsSinceInterstitial and lastBreakAt. NoteBreak restarts the gap after an interstitial, a
 * rewarded video or the app-open card at start. Callbacks given to services hold a weak reference
 * to alive, so an answer after OnDestroy does nothing.
 */
#include "game/services/AdsHandler.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/GameProgress.h"
#include "game/core/SharedPref.h"
#include "game/services/TrackAnalytics.h"
#include "platform/Clock.h"
#include "platform/Services.h"

// The strings are the names under which content refers to these members, so renaming a C++ member
// must leave its string as it is. Run-time state such as hasSetConsent and adsStarted is not
// listed.
void AdsHandler::Describe(Fields<AdsHandler>& f) {
    f.Field("privacyPopup", &AdsHandler::privacyPopup)
        .Field("testBtnToggle", &AdsHandler::testBtnToggle)
        .Field("noInternet", &AdsHandler::noInternet)
        .Field("test", &AdsHandler::test)
        .Field("adsConfigs", &AdsHandler::adsConfigs)
        .Field("txt_TimeToShowAd", &AdsHandler::txt_TimeToShowAd)
        .Field("AdbreakPopup", &AdsHandler::AdbreakPopup)
        .Field("testDeviceIds", &AdsHandler::testDeviceIds)
        .Field("popupAdsSwitch", &AdsHandler::popupAdsSwitch)
        .Field("pauseAdsSwitch", &AdsHandler::pauseAdsSwitch)
        .Field("gameLossAdsSwitch", &AdsHandler::gameLossAdsSwitch)
        .Field("gameWinAdsSwitch", &AdsHandler::gameWinAdsSwitch)
        .Field("firstAdLevel", &AdsHandler::firstAdLevel)
        .Field("winsPerInterstitial", &AdsHandler::winsPerInterstitial)
        .Field("interstitialGapSeconds", &AdsHandler::interstitialGapSeconds)
        .Method("SetPrivacyPolicy", &AdsHandler::SetPrivacyPolicy)
        .Method("CloseNoInternet", &AdsHandler::CloseNoInternet)
        .Method("ToggleForceNexo", &AdsHandler::ToggleForceNexo)
        .Method("ForceInter", &AdsHandler::ForceInter)
        .Method("ForceReward", &AdsHandler::ForceReward)
        .Method("ForceBanner", &AdsHandler::ForceBanner)
        .Method("ForceAppopen", &AdsHandler::ForceAppopen)
        .Method("StartTimer", &AdsHandler::StartTimer);
}
CARHOP_REGISTER_COMPONENT(AdsHandler);

namespace {
void Show(const Handle<Node>& n, bool visible) {
    if (Node* p = n.Get()) p->SetActive(visible);
}
// Zero means the top and every other value the bottom, which is why BannerAtStart passes 1.
AdPosition PositionOf(int p) {
    return p == 0 ? AdPosition::Top : AdPosition::Bottom;
}
}  // namespace

// --- lifecycle -----------------------------------------------------------------------------

void AdsHandler::Awake() {
    Time::targetFrameRate = 60;
    // A second copy removes itself before it touches Instance or the save, so the first one keeps
    // its consent state and counters.
    if (Instance && Instance != this) {
        Destroy(node());
        return;
    }
    Instance = this;
    Engine::Get().DontDestroyOnLoad(node());
    // Earlier versions wrote the content's switches into the save at every start. Those values
    // were never the player's, and reading them would keep ads on that the content now turns
    // off, so they are dropped once; the content alone decides from here on.
    bool dropped = false;
    for (const std::string* key : {&SharedPref::CanShowPopupAds, &SharedPref::CanShowPauseAds,
                                   &SharedPref::CanShowGameLossAds, &SharedPref::CanShowGameWinAds})
        if (Prefs::Shared().HasKey(*key)) {
            Prefs::Shared().DeleteKey(*key);
            dropped = true;
        }
    if (dropped)
        Log::Info(
            "Ad switches an earlier version wrote into the save were removed; the "
            "content's ad configuration decides");
}

void AdsHandler::Start() {
    // A copy that lost in Awake must not open a second consent gate.
    if (Instance != this) return;
    StartRoutine(ConsentGate());
}

// Clearing the flag turns off callbacks still held by services. Instance is reset only by its
// owner, because a duplicate's destruction must not unhook the surviving handler.
void AdsHandler::OnDestroy() {
    *alive = false;
    if (Instance == this) Instance = nullptr;
}

void AdsHandler::OnApplicationPause(bool) {
    // A focus change is the player switching windows, not a moment for an ad: the app-open
    // card comes only at start.
}

bool AdsHandler::ServiceReady() const {
    return Services::Ads().Initialised();
}

// A curLevel of 0 or less counts as no level started yet, and the saved highest level answers
// instead.
int AdsHandler::PlayerLevel() {
    const GameManager* gm = GameManager::instance;
    if (gm && gm->curLevel > 0) return gm->curLevel;
    return GameProgress::GetHighestLevel();
}

// --- the cap -------------------------------------------------------------------------------

void AdsHandler::LevelWon() {
    ++winsSinceInterstitial;
}

void AdsHandler::NoteBreak() {
    lastBreakAt = Time::time;
}

// The checks run in order and the first that fails gives the reason. With the defaults, levels 1
// to 3 are refused and level 4 passes; one win is refused and two pass; after a break at game time
// 100, requests are refused until 190. As lastBreakAt begins at 0, the first 90 seconds of game
// time are refused as well.
const char* AdsHandler::InterstitialRefusal() const {
    if (GameManager::instance && GameManager::instance->LevelRunning()) return "a level is running";
    if (PlayerLevel() < firstAdLevel) return "the player is in the first levels";
    if (winsSinceInterstitial < winsPerInterstitial) return "too few levels won since the last";
    if (Time::time - lastBreakAt < interstitialGapSeconds)
        return "too little play since the last full-screen ad or rating prompt";
    return nullptr;
}

// --- consent gate --------------------------------------------------------------------------

Routine AdsHandler::ConsentGate() {
    co_await WaitUntil([] { return Services::Net().Reachable(); });
    co_await WaitUntil(
        [] { return Prefs::Shared().GetString(SharedPref::PolicyPopupApear, "") == "true"; });
    Log::Error("privacy wait");
    RequestForm();
    co_await WaitUntil([this] { return hasSetConsent; });
    // The ad nodes go active before the service starts, since the house service counts as
    // initialised only while its view is active.
    for (const Handle<Node>& h : adsConfigs) Show(h, true);
    Services::Ads().Start(test);
    adsStarted = true;
    std::weak_ptr<bool> live = alive;
    Services::CrashReports().CheckDependencies([this, live](DependencyStatus s) {
        // Both tests matter: lock fails once the handler's memory is gone, and the flag is false
        // when OnDestroy has run but the object still exists.
        if (auto l = live.lock(); l && *l) OnDependencies(s);
    });
    Show(testBtnToggle, test);
    StartRoutine(BannerAtStart());
}

// The result affects crash reporting alone; the ads have already been started by then and carry on
// after a failure.
void AdsHandler::OnDependencies(DependencyStatus status) {
    if (status != DependencyStatus::Available) {
        Log::Error(fmt::format("Could not resolve all app-services dependencies: {}",
                               DependencyStatusName(status)));
        return;
    }
    Services::CrashReports().SetUncaughtExceptionsFatal(true);
}

// The service may be started before it is initialised or has a banner, and ShowBannerAd would
// quietly do nothing then, so both are awaited first.
Routine AdsHandler::BannerAtStart() {
    co_await WaitUntil([] { return Services::Ads().Initialised(); });
    co_await WaitUntil([] { return Services::Ads().BannerCreated(); });
    ShowBannerAd(1);
}

void AdsHandler::RequestForm() {
    ConsentRequest request;
    request.testDeviceIds = testDeviceIds;
    // Test mode also makes the consent service treat the device as being in the EEA, so that the
    // form can be tried out elsewhere.
    request.debugRegionEea = test;
    request.underAgeOfConsent = false;
    std::weak_ptr<bool> live = alive;
    Services::Consent().RequestInfoUpdate(request, [this, live](const std::string& error) {
        if (auto l = live.lock(); l && *l) OnConsentInfoUpdated(error);
    });
}

void AdsHandler::OnConsentInfoUpdated(const std::string& error) {
    Log::Info("OnConsentInfoUpdated");
    if (!error.empty()) {
        // Asked again at once, as the service wants; a service that fails on the spot every
        // time would recurse here, so the retry goes through the next frame after a run of
        // immediate failures.
        if (++consentRetries % 64 == 0) {
            // The handler is passed as a parameter, not captured: parameters are copied into the
            // coroutine's frame, while the lambda object is gone after this statement and a
            // capture would dangle across the wait.
            StartRoutine([](AdsHandler* self) -> Routine {
                co_await NextFrame();
                self->RequestForm();
            }(this));
        } else {
            RequestForm();
        }
        Log::Error(error);
        return;
    }
    consentRetries = 0;
    ConsentService& consent = Services::Consent();
    // With a form available the decision moves on to OnLoadConsentForm; without one, the service's
    // own verdict opens the gate or leaves it shut.
    if (consent.FormAvailable()) {
        Log::Error("ConsentForm available");
        std::weak_ptr<bool> live = alive;
        consent.LoadForm([this, live](const std::string& e) {
            if (auto l = live.lock(); l && *l) OnLoadConsentForm(e);
        });
        return;
    }
    Log::Error("ConsentForm not available for other countries");
    if (consent.CanRequestAds()) hasSetConsent = true;
}

void AdsHandler::OnLoadConsentForm(const std::string& error) {
    Log::Error("OnLoadConsentForm");
    if (!error.empty()) {
        Log::Error(error);
        return;
    }
    consentFormLoaded = true;
    ConsentService& consent = Services::Consent();
    // Only a required consent brings up the form, and its answer arrives in OnShowForm. Other
    // states are settled here without bothering the player.
    if (consent.Status() == ConsentStatus::Required) {
        std::weak_ptr<bool> live = alive;
        consent.ShowForm([this, live](const std::string& e) {
            if (auto l = live.lock(); l && *l) OnShowForm(e);
        });
        return;
    }
    Log::Error(consent.Status() == ConsentStatus::Obtained ? "Consent already obtained"
                                                           : "Consent not required");
    // An earlier "no" is an obtained answer too; it must not start the ads.
    if (consent.CanRequestAds()) hasSetConsent = true;
}

void AdsHandler::OnShowForm(const std::string& error) {
    Log::Error("OnShowForm");
    if (!error.empty()) {
        Log::Error(error);
        return;
    }
    Log::Error("Activate AdsHandler");
    // A form closed without error is no proof of a yes, so the service is asked again before the
    // gate opens.
    if (Services::Consent().CanRequestAds()) {
        Log::Error("Activate AdsHandler true");
        hasSetConsent = true;
    }
}

// --- banners and app-open ------------------------------------------------------------------

void AdsHandler::ShowBannerAd(int adPosition) {
    AdService& ads = Services::Ads();
    if (!ads.Initialised() || !ads.BannerCreated()) return;
    ads.ShowBanner(PositionOf(adPosition));
    // The flag stands for a banner at the bottom only; one placed at the top leaves it false. A
    // request refused above leaves it unchanged.
    bannerOnScreen = adPosition == 1;
}

void AdsHandler::HideBannerAd() {
    if (!ServiceReady()) return;
    Services::Ads().HideBanner();
    bannerOnScreen = false;
}

void AdsHandler::ShowMrecBanner(int Pos) {
    if (!ServiceReady()) return;
    Services::Ads().ShowMrec(PositionOf(Pos));
    mrecOnScreen = Pos == 0;
}

void AdsHandler::HideMrecBannerAd() {
    if (!ServiceReady()) return;
    Services::Ads().HideMrec();
    mrecOnScreen = false;
}

void AdsHandler::ShowAppOpen() {
    AdService& ads = Services::Ads();
    if (ads.Initialised() && ads.AppOpenReady()) ads.ShowAppOpen();
}

// Shows the app-open card at most once a day by storing the day number in the save. The first
// check avoids waiting for nothing, and the second repeats it because the waits may last past
// midnight or another run may have shown the card meanwhile.
Routine AdsHandler::ShowAppOpenAtStart() {
    const auto today = [] {
        const std::int64_t day = Clock::DayNumber(Clock::LocalDate(Clock::Shared().Now()));
        // Clamping keeps the day within int and never below 0, so the default of -1 cannot match a
        // real day and a fresh save passes.
        return static_cast<int>(std::clamp<std::int64_t>(day, 0, 1'000'000'000));
    };
    if (Prefs::Shared().GetInt(kLastAppOpenDay, -1) == today()) {
        Log::Info("App-open card skipped: one was shown today");
        co_return;
    }
    co_await WaitUntil([] { return Services::Ads().Initialised(); });
    co_await WaitUntil([] { return Services::Ads().AppOpenReady(); });
    if (Prefs::Shared().GetInt(kLastAppOpenDay, -1) == today()) co_return;
    ShowAppOpen();
    Prefs::Shared().SetInt(kLastAppOpenDay, today());
    NoteBreak();
}

// --- interstitials -------------------------------------------------------------------------

void AdsHandler::ShowInterAds() {
    AdService& ads = Services::Ads();
    if (!ads.Initialised()) return;
    if (const char* why = InterstitialRefusal()) {
        Log::Info(fmt::format("Interstitial skipped: {}", why));
        return;
    }
    // Analytics hear of a request only after the cap has let it through, with the availability
    // read once so that the report and the decision agree.
    const bool ready = ads.InterstitialReady();
    if (TrackAnalytics* t = TrackAnalytics::Instance)
        t->VextaAnalyticsAdsInfo(0, "interstitial", "default", ready ? "success" : "not_available");
    // Leaving here keeps the win count and the gap as they are, so the next moment can try again
    // at once.
    if (!ready) return;
    ads.ShowInterstitial();
    winsSinceInterstitial = 0;
    NoteBreak();
}

void AdsHandler::ShowPopupsAds() {
    if (!popupAdsSwitch) return;
    // The count lives in the save and rises even when the ad is then refused. Every third popup
    // asks: calls 3, 6 and 9 do, while 4 and 5 only count.
    const int n = Prefs::Shared().GetInt(SharedPref::PopupAdsSkipCount, 0) + 1;
    Prefs::Shared().SetInt(SharedPref::PopupAdsSkipCount, n);
    if (n % 3 == 0) ShowInterAds();
}

void AdsHandler::ShowAdsAtPause() {
    // Switched on or not, the cap refuses it: the quit popup is up and a level runs.
    if (pauseAdsSwitch) ShowInterAds();
}

void AdsHandler::ShowAdsAtGameOver() {
    if (gameLossAdsSwitch) ShowInterAds();
}

void AdsHandler::ShowAdsAtGameWin() {
    if (gameWinAdsSwitch) ShowInterAds();
}

void AdsHandler::ShowAdOnDishShift() {
    if (gameLossAdsSwitch) ShowInterAds();
}

void AdsHandler::StartTimer() {
    StartRoutine(Timer());
}

// One round counts real seconds, so it goes on while game time is stopped. The 85th tick tries the
// ad break, whereas forceBreak ends the round without one; either way a fresh routine resets both
// fields.
Routine AdsHandler::Timer() {
    seconds = 0;
    forceBreak = false;
    while (true) {
        co_await WaitRealtime(1.0f);
        ++seconds;
        if (forceBreak) break;
        if (seconds >= kTimerSeconds) {
            ShowInterAdAfterCountDown();
            break;
        }
    }
    StartRoutine(Timer());
}

void AdsHandler::ShowInterAdAfterCountDown() {
    AdService& ads = Services::Ads();
    if (!ads.Initialised() || !ads.InterstitialReady()) return;
    if (InterstitialRefusal()) return;  // no countdown to an ad that would not come
    // AdpopUpCheck keeps a second countdown from starting over a running one. Setting it after
    // StartRoutine is fine, because AdBreak waits at least one frame before clearing it.
    if (!AdpopUpCheck) StartRoutine(AdBreak());
    AdpopUpCheck = true;
}

Routine AdsHandler::AdBreak() {
    Node* popup = AdbreakPopup.Get();
    Show(AdbreakPopup, true);
    if (Text* t = txt_TimeToShowAd.Get()) t->SetText("3");
    float t = 0.0f;
    while (t <= 0.25f) {
        t += Time::deltaTime;
        // The last step usually overshoots, so the height is capped: t = 0.26 would give 1.04 and
        // is drawn as 1.
        if (popup) popup->SetLocalScale({1.0f, std::min(1.0f, t / 0.25f), 1.0f});
        co_await NextFrame();
    }
    static const char* const kDigits[] = {"0", "1", "2", "3"};
    // Four digits of half a second each make a countdown of two seconds.
    for (int i = 3; i >= 0; --i) {
        if (Text* txt = txt_TimeToShowAd.Get()) txt->SetText(kDigits[i]);
        co_await Wait(0.5f);
    }
    // ShowInterAds checks the cap and readiness again, as either may have changed during the
    // countdown. The popup closes whatever the outcome.
    ShowInterAds();
    Show(AdbreakPopup, false);
    AdpopUpCheck = false;
}

// --- rewarded videos -----------------------------------------------------------------------

void AdsHandler::ShowRewardedAds(std::function<void()> action, const std::string&) {
    rewardedCallBack = std::move(action);
    AdService& ads = Services::Ads();
    if (!ads.Initialised() || !ads.RewardedReady()) return;
    // Noted at the opening too, since a video closed before it earns its reward never reaches
    // Reward.
    NoteBreak();
    std::weak_ptr<bool> live = alive;
    ads.ShowRewarded([this, live] {
        if (auto l = live.lock(); l && *l) RewardPlayer();
    });
}

void AdsHandler::RewardPlayer() {
    StartRoutine(Reward());
}

Routine AdsHandler::Reward() {
    NoteBreak();  // the video ends here; the stretch of play before an interstitial starts now
    for (int i = 0; i < 5; ++i) co_await EndOfFrame();
    if (rewardedCallBack) rewardedCallBack();
}

// --- own popups and debug buttons ----------------------------------------------------------

void AdsHandler::SetPrivacyPolicy() {
    Prefs::Shared().SetString(SharedPref::PolicyPopupApear, "true");
    Show(privacyPopup, false);
}

void AdsHandler::CloseNoInternet() {
    // While the network is still away the popup stays up and the time scale is left alone.
    if (!Services::Net().Reachable()) return;
    Time::timeScale = 1.0f;
    Show(noInternet, false);
}

void AdsHandler::ToggleForceNexo(bool s) {
    forceNexo = s;
}

// Goes straight to the service, past the cap, and leaves the win count and the gap untouched.
void AdsHandler::ForceInter() {
    if (forceNexo) Services::Ads().ShowInterstitial();
}

void AdsHandler::ForceReward() {
    if (!forceNexo) return;
    std::weak_ptr<bool> live = alive;
    Services::Ads().ShowRewarded([this, live] {
        if (auto l = live.lock(); l && *l) RewardPlayer();
    });
}

void AdsHandler::ForceBanner() {
    if (forceNexo) Services::Ads().ShowBanner(AdPosition::Top);
}

void AdsHandler::ForceAppopen() {
    Services::Ads().ShowAppOpen();
}
