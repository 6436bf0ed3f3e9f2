/*
 * Keeps the loaded and showing state of each kind of house ad and passes the drawing on to the
 * attached view. Start and Attach both call LoadAll, which does its work once the service is
 * started and the view active. A full-screen card clears its loaded flag and raises
 * showingFullScreen, which holds back other full-screen cards until the matching Closed method
 * lowers it and loads the card again.
 */
#include "game/services/HouseAdService.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/services/HouseAdsView.h"

namespace {
// The game asks for every ad at one placement.
constexpr std::string_view kPlacement = "default";
}  // namespace

HouseAdsView* HouseAdService::View() const {
    return view.Get();
}

bool HouseAdService::Initialised() const {
    const HouseAdsView* v = View();
    return started && v && v->isActiveAndEnabled();
}

void HouseAdService::Start(bool test) {
    testAds = test;
    if (!started) Log::Info("House ads started: our own recipes, no tracking, no network");
    started = true;
    LoadAll();
}

void HouseAdService::Attach(HouseAdsView* v) {
    view = v;
    LoadAll();
}

// Lowering showingFullScreen matters because a view that goes away can no longer report its card
// closed, and the flag would block later cards. A reward still pending is dropped without being
// run.
void HouseAdService::Detach(HouseAdsView* v) {
    if (View() == v) view = nullptr;
    showingFullScreen = false;
    pendingReward = nullptr;
}

void HouseAdService::LoadAll() {
    // The loaded flag makes this a one-time step, so attaching a view again does not report a
    // second load.
    if (loaded || !Initialised()) return;
    loaded = true;
    interstitialLoaded = rewardedLoaded = bannerLoaded = mrecLoaded = appOpenLoaded = true;
    appOpenLoadedAt = Time::unscaledTime;
    // Of the loads, analytics count the rewarded video's (an interstitial's availability is
    // reported when one is asked for).
    Report({AdEvent::Available, "rewarded", kPlacement, "success"});
}

// Freshness runs on unscaled time, so a paused game ages the card too: loaded at 0, it is ready
// until just before 14400 seconds.
bool HouseAdService::AppOpenReady() const {
    return Initialised() && appOpenLoaded &&
           Time::unscaledTime - appOpenLoadedAt < kAppOpenLifetime;
}

void HouseAdService::ShowInterstitial() {
    if (!Initialised()) return;
    if (!interstitialLoaded) {
        // Asked for while none is ready: loaded now, for the next time.
        if (!showingFullScreen) interstitialLoaded = true;
        return;
    }
    if (showingFullScreen) return;
    interstitialLoaded = false;
    showingFullScreen = true;
    ++interstitialsShown;
    lastFullScreenAt = Time::time;
    Report({AdEvent::Started, "interstitial", kPlacement, "started"});
    View()->ShowInterstitial();
}

void HouseAdService::InterstitialClosed() {
    showingFullScreen = false;
    lastFullScreenAt = Time::time;
    interstitialLoaded = true;
    Report({AdEvent::Watched, "interstitial", kPlacement, "watched"});
}

void HouseAdService::ShowRewarded(std::function<void()> onReward) {
    if (!RewardedReady() || showingFullScreen) return;
    rewardedLoaded = false;
    showingFullScreen = true;
    ++rewardedShown;
    lastFullScreenAt = Time::time;
    pendingReward = std::move(onReward);
    Report({AdEvent::Started, "rewarded", kPlacement, "started"});
    View()->ShowRewarded();
}

void HouseAdService::RewardedClosed(bool earned) {
    showingFullScreen = false;
    lastFullScreenAt = Time::time;
    // The callback is taken out first and the member cleared by hand, as a moved-from
    // std::function has no guaranteed content. It runs last, when the next card is loaded and the
    // screen free, so it may itself ask for another video.
    auto reward = std::move(pendingReward);
    pendingReward = nullptr;
    // Closed, whether it ran out or not; analytics have no result for a card closed early.
    Report({AdEvent::Watched, "rewarded", kPlacement, "watched"});
    rewardedLoaded = true;
    Report({AdEvent::Available, "rewarded", kPlacement, "success"});
    if (earned) {
        ++rewardsEarned;
        if (reward) reward();
    }
}

void HouseAdService::ShowBanner(AdPosition position) {
    if (!BannerCreated()) return;
    ++bannersShown;
    View()->ShowBanner(position);
}

void HouseAdService::HideBanner() {
    if (HouseAdsView* v = View()) v->HideBanner();
}

void HouseAdService::ShowMrec(AdPosition position) {
    if (!Initialised() || !mrecLoaded) return;
    ++mrecsShown;
    View()->ShowMrec(position);
}

void HouseAdService::HideMrec() {
    if (HouseAdsView* v = View()) v->HideMrec();
}

void HouseAdService::ShowAppOpen() {
    if (!AppOpenReady() || showingFullScreen) return;
    // A negative time means no interstitial or rewarded card yet, so the gap does not apply. After
    // one at 100, a request at 105 is still refused and a later one passes.
    if (lastFullScreenAt >= 0.0 && Time::time - lastFullScreenAt <= kAppOpenGap) return;
    appOpenLoaded = false;
    showingFullScreen = true;
    ++appOpensShown;
    View()->ShowAppOpen();
}

void HouseAdService::AppOpenClosed() {
    showingFullScreen = false;
    appOpenLoaded = true;
    appOpenLoadedAt = Time::unscaledTime;
}
