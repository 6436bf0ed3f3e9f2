// HouseAdService: the ad service of this build. It serves house ads only: cards about the
// game's own recipes, drawn by the game's UI (HouseAdsView, a node of the ads canvas that the
// consent gate activates). It never tracks the player and never opens the network.
//
// It is initialised once Start was called and its view is active: the view is the service's
// scene object, so nothing shows before the consent gate let it in. Once initialised it has
// one of each kind loaded; a full-screen card is used up when shown and loaded again when it
// closes (and an interstitial asked for while none is ready is loaded then). The app-open
// card shows only while loaded, fresh, and more than 5 s of game time after the last
// interstitial or rewarded card, so closing one never throws another in the player's face.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "platform/Ads.h"

class HouseAdsView;

class HouseAdService final : public AdService {
public:
    static constexpr double kAppOpenGap = 5.0;  // game seconds after a full-screen ad
    static constexpr double kAppOpenLifetime =
        4 * 3600;  // real seconds an app-open card stays fresh

    void Start(bool testAds) override;
    bool Initialised() const override;

    bool InterstitialReady() const override { return Initialised() && interstitialLoaded; }
    bool RewardedReady() const override { return Initialised() && rewardedLoaded; }
    bool BannerCreated() const override { return Initialised() && bannerLoaded; }
    bool AppOpenReady() const override;

    void ShowInterstitial() override;
    void ShowRewarded(std::function<void()> onReward) override;
    void ShowBanner(AdPosition position) override;
    void HideBanner() override;
    void ShowMrec(AdPosition position) override;
    void HideMrec() override;
    void ShowAppOpen() override;

    // --- the view's side ---------------------------------------------------------------------
    void Attach(HouseAdsView* view);
    void Detach(HouseAdsView* view);
    // A full-screen card closed; earned: a rewarded card ran to its end.
    void InterstitialClosed();
    void RewardedClosed(bool earned);
    void AppOpenClosed();

    // What was shown, for the bot's summary and tests.
    int interstitialsShown = 0, rewardedShown = 0, rewardsEarned = 0, appOpensShown = 0,
        bannersShown = 0, mrecsShown = 0;
    bool testAds = false;

private:
    void LoadAll();
    HouseAdsView* View() const;
    bool FullScreenUp() const { return showingFullScreen; }

    bool started = false;
    bool loaded = false;  // the first load after initialising happened
    bool interstitialLoaded = false, rewardedLoaded = false, bannerLoaded = false,
         mrecLoaded = false, appOpenLoaded = false;
    double appOpenLoadedAt = 0.0;
    double lastFullScreenAt = -1.0;  // game time, -1: none yet
    bool showingFullScreen = false;
    Handle<HouseAdsView> view;
    std::function<void()> pendingReward;
};
