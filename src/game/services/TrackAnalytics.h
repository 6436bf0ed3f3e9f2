// TrackAnalytics: the game's one way to the analytics service. Ad events come from the ad
// service (it reports to us once we listen), the level-won and tutorial events come once per
// number, and every event is flushed at once so a closed game loses nothing.
//
// Once-only keys: a won level keeps the plain number as its key ("3"), as saves already hold
// it. The other two kinds used to share that key space, so a won level 3 swallowed the first
// tutorial-3 event and the other way round; they now keep keys of their own ("Funnel1_3",
// "Tutorial_3"), readable beside the level keys in the preference store.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class TrackAnalytics final : public Behaviour {
public:
    static inline TrackAnalytics* Instance = nullptr;

    static void Describe(Fields<TrackAnalytics>& f);
    void Awake() override;
    void OnDestroy() override;

    // eventType 0 "video_ads_available", 1 "video_ads_started", anything else "video_ads_watch".
    void VextaAnalyticsAdsInfo(int eventType, const std::string& ad_type,
                               const std::string& placement, const std::string& result);
    void VextaAnalyticsProgressionFunnel1(const std::string& eventName, int id);
    // The level-won event: eventName followed by the level.
    void VextaAnalyticsProgressionFunnel2(const std::string& eventName, int id);
    // The tutorial event: eventName followed by the tutorial, carrying phaseName + phase.
    void VextaAnalyticsProgressionFunnel3(const std::string& eventName, int tutNo,
                                          const std::string& phaseName, int phase);

    // The preference keys of the once-only guard.
    static std::string Funnel1Key(int id) { return "Funnel1_" + std::to_string(id); }
    static std::string LevelKey(int id) { return std::to_string(id); }
    static std::string TutorialKey(int tutNo) { return "Tutorial_" + std::to_string(tutNo); }

private:
    // True the first time the key is seen; marks it as sent.
    static bool FirstTime(const std::string& key);
    bool listening = false;
};
