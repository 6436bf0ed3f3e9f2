// AdService: banner, medium rectangle, interstitial, rewarded and app-open ads.
//
// Start() begins loading once consent allows it; Initialised() turns true when the service
// runs. Queries say what is loaded now; Show* calls do nothing when that kind is not ready.
// A rewarded video that was watched to the end calls the reward callback, on the main thread.
// Implementations that serve no ads never report anything as loaded or earned.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class AdPosition { Top = 0, Bottom = 1 };

// What the service reports about its ads, for the analytics gateway. The texts are the
// analytics values themselves: ad type "interstitial" or "rewarded", placement "default",
// result "success", "not_available", "started", "failed", "clicked" or "watched".
struct AdEvent {
    enum Kind { Available = 0, Started = 1, Watched = 2 } kind = Available;
    std::string_view adType;
    std::string_view placement;
    std::string_view result;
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

    // Where the service reports ad events (the analytics gateway sets it). Events reported
    // while no one listens (the first loads come before the gateway exists) are kept, up to
    // kMaxQueued, and handed to the next listener in the order they happened.
    void SetEventListener(std::function<void(const AdEvent&)> listener) {
        events = std::move(listener);
        if (!events) return;
        std::vector<Queued> held;
        held.swap(queued);
        for (const Queued& q : held) events({q.kind, q.adType, q.placement, q.result});
    }

    static constexpr std::size_t kMaxQueued = 64;

protected:
    void Report(const AdEvent& e) {
        if (events) {
            events(e);
        } else if (queued.size() < kMaxQueued) {
            queued.push_back(
                {e.kind, std::string(e.adType), std::string(e.placement), std::string(e.result)});
        }
    }

private:
    struct Queued {
        AdEvent::Kind kind;
        std::string adType, placement, result;
    };
    std::function<void(const AdEvent&)> events;
    std::vector<Queued> queued;
};
