// AdsHandler: the game's one ad controller. It starts the ad service only after the consent
// gate (network reachable, privacy policy accepted, consent answered) and decides when each
// kind of ad is asked for: the bottom banner, the medium rectangle of some screens, the
// app-open ad at start and on pause and resume, the paced interstitial moments and the ad
// break of the 85-second timer, and rewarded videos whose reward runs a callback. Every
// request is skipped quietly while the service is not initialised or has nothing ready.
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
    // Which paced interstitial moments are on (1) or off (0), as a remote setting would say;
    // written to the preference store when the controller starts, -1 leaves the stored value.
    int popupAdsSwitch = -1, pauseAdsSwitch = -1, gameLossAdsSwitch = -1, gameWinAdsSwitch = -1;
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
    static bool SwitchOn(const std::string& key);
    // Consent answers may come after this behaviour is gone; they check this first.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    int consentRetries = 0;
};
