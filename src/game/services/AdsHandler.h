// AdsHandler: the game's one ad controller. It starts the ad service only after the consent
// gate (network reachable, privacy policy accepted, consent answered) and decides when each
// kind of ad is asked for: the bottom banner, the medium rectangle of some screens, the
// app-open ad at start, the paced interstitial moments and the ad break of the 85-second
// timer, and rewarded videos whose reward runs a callback. Every request is skipped quietly
// while the service is not initialised or has nothing ready.
//
// Which interstitial moments are on is the content's ad configuration (the fields below, read
// at every start and never written to the save). On top of them every interstitial keeps to a
// cap a player would call fair (InterstitialRefusal): none while a level runs (so none before
// the quit popup) or in the first levels, at most one per two won levels, and a stretch of
// play after any full-screen ad or rating prompt, so two never come in a row. The app-open
// card comes at most once a calendar day, at start, never on a focus change.
//
// Lives in the loading scene and survives into the game scene; a later copy destroys itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "platform/CrashReports.h"

class Text;
template <class T>
class Fields;

class AdsHandler final : public Behaviour {
public:
    static inline AdsHandler* Instance = nullptr;

    static constexpr int kTimerSeconds = 85;

    std::function<void()> rewardedCallBack;
    Handle<Node> privacyPopup;
    Handle<Node> testBtnToggle;
    Handle<Node> noInternet;
    bool test = false;
    bool forceNexo = false;
    bool hasSetConsent = false;
    bool consentFormLoaded = false;  // the loaded consent form is kept by the service
    std::vector<Handle<Node>> adsConfigs;
    int seconds = 0;
    bool forceBreak = false;
    Handle<Text> txt_TimeToShowAd;
    Handle<Node> AdbreakPopup;
    bool AdpopUpCheck = false;
    // The content's ad configuration: which paced interstitial moments are on (popup closing,
    // the quit popup, game over and dish shift, a won level), all off unless authored.
    bool popupAdsSwitch = false, pauseAdsSwitch = false, gameLossAdsSwitch = false,
         gameWinAdsSwitch = false;
    // The cap over every interstitial: the first level one may follow, the won levels between
    // two, and the seconds of play after any full-screen ad or rating prompt.
    int firstAdLevel = 4;
    int winsPerInterstitial = 2;
    float interstitialGapSeconds = 90.0f;
    // Consent test devices (32 uppercase hex digits each); settings of the scene file.
    std::vector<std::string> testDeviceIds;
    // The consent gate has been passed and the ad service started.
    bool adsStarted = false;
    // The bottom banner was asked for and not hidden since (the layout makes room for it).
    bool bannerOnScreen = false;
    bool mrecOnScreen = false;  // at the top, where ShowMrecBanner(0) puts it

    static void Describe(Fields<AdsHandler>& f);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // --- ads ---------------------------------------------------------------------------------
    void ShowBannerAd(int adPosition);
    void HideBannerAd();
    void ShowMrecBanner(int Pos);
    void HideMrecBannerAd();
    void ShowAppOpen();
    // Started by its caller on this behaviour: StartRoutine(ShowAppOpenAtStart()).
    Routine ShowAppOpenAtStart();
    void ShowInterAds();
    void ShowPopupsAds();
    void ShowAdsAtPause();
    void ShowAdsAtGameOver();
    void ShowAdsAtGameWin();
    void ShowAdOnDishShift();
    void StartTimer();
    void ShowInterAdAfterCountDown();

    // --- the cap -----------------------------------------------------------------------------
    // Called by the game controller once per won level, before the schedule after the win.
    void LevelWon();
    // A full-screen moment that is not an interstitial took the screen now (a rewarded video,
    // the rating prompt, the review flow): the next interstitial waits its stretch of play.
    void NoteBreak();
    // Why an interstitial asked for now would be refused, or nullptr when it may come.
    const char* InterstitialRefusal() const;
    // The local calendar day the last app-open card was shown on ("LastAppOpenDay").
    static inline const std::string kLastAppOpenDay = "LastAppOpenDay";
    void ShowRewardedAds(std::function<void()> action, const std::string& a);
    void RewardPlayer();

    // --- buttons of its own popups and the debug group ----------------------------------
    void SetPrivacyPolicy();
    void CloseNoInternet();
    void ToggleForceNexo(bool s);
    void ForceInter();
    void ForceReward();
    void ForceBanner();
    void ForceAppopen();

    // --- consent -----------------------------------------------------------------------------
    void RequestForm();

private:
    Routine ConsentGate();
    Routine BannerAtStart();
    Routine Timer();
    Routine AdBreak();
    Routine Reward();
    void OnConsentInfoUpdated(const std::string& error);
    void OnLoadConsentForm(const std::string& error);
    void OnShowForm(const std::string& error);
    void OnDependencies(DependencyStatus status);
    bool ServiceReady() const;
    // The level the player is at: the one started in this run, else the highest reached.
    static int PlayerLevel();
    // Consent answers may come after this behaviour is gone; they check this first.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    int consentRetries = 0;
    int winsSinceInterstitial = 0;
    double lastBreakAt = 0.0;  // game time of the last full-screen ad or rating prompt
};
