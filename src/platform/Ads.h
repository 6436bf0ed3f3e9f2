// AdService: banner, medium rectangle, interstitial, rewarded and app-open ads.
//
// Start() begins loading once consent allows it; Initialised() turns true when the service
// runs. Queries say what is loaded now; Show* calls do nothing when that kind is not ready.
// A rewarded video that was watched to the end calls the reward callback, on the main thread.
// Implementations that serve no ads never report anything as loaded or earned.
#pragma once

#include <functional>
#include <string_view>

enum class AdPosition { Top = 0, Bottom = 1 };

// What the service reports about its ads, for the analytics gateway.
struct AdEvent {
    enum Kind { Available = 0, Started = 1, Watched = 2 } kind = Available;
    std::string_view adType;     // "interstitial", "rewarded", ...
    std::string_view placement;  // where the game asked for it
    std::string_view result;     // "success", "failed", ...
};

class AdService {
public:
    virtual ~AdService() = default;

    // testAds selects the service's test units.
    virtual void Start(bool testAds) = 0;
    virtual bool Initialised() const = 0;

    virtual bool InterstitialReady() const = 0;
    virtual bool RewardedReady() const = 0;
    virtual bool BannerCreated() const = 0;
    virtual bool AppOpenReady() const = 0;

    virtual void ShowInterstitial() = 0;
    // onReward runs when the player earned the reward; never when the video was not ready.
    virtual void ShowRewarded(std::function<void()> onReward) = 0;
    virtual void ShowBanner(AdPosition position) = 0;
    virtual void HideBanner() = 0;
    virtual void ShowMrec(AdPosition position) = 0;
    virtual void HideMrec() = 0;
    virtual void ShowAppOpen() = 0;

    // Where the service reports ad events (the analytics gateway sets it).
    void SetEventListener(std::function<void(const AdEvent&)> listener) {
        events = std::move(listener);
    }

protected:
    void Report(const AdEvent& e) const {
        if (events) events(e);
    }

private:
    std::function<void(const AdEvent&)> events;
};
