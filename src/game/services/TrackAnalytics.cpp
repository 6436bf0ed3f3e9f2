/*
 * Sends game events to the analytics service and flushes after each. The first copy to wake
 * becomes Instance and listens to the ad service, whose events go straight to
 * VextaAnalyticsAdsInfo. The three progression methods first ask FirstTime, which keeps a mark in
 * Prefs, so a number already reported is dropped.
 */
#include "game/services/TrackAnalytics.h"

#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "platform/Services.h"

void TrackAnalytics::Describe(Fields<TrackAnalytics>&) {}
CARHOP_REGISTER_COMPONENT(TrackAnalytics);

void TrackAnalytics::Awake() {
    // A later copy stays as it is and sends nothing of the ad service's: two listeners would
    // count every ad twice.
    if (Instance) return;
    Instance = this;
    listening = true;
    Services::Ads().SetEventListener([this](const AdEvent& e) {
        VextaAnalyticsAdsInfo(static_cast<int>(e.kind), std::string(e.adType),
                              std::string(e.placement), std::string(e.result));
    });
}

void TrackAnalytics::OnDestroy() {
    // Only the copy that set the listener clears it: a later copy going away must not cut off the
    // first. The listener holds a bare this, so it must not outlive its owner.
    if (listening) Services::Ads().SetEventListener(nullptr);
    if (Instance == this) Instance = nullptr;
}

void TrackAnalytics::VextaAnalyticsAdsInfo(int eventType, const std::string& ad_type,
                                           const std::string& placement,
                                           const std::string& result) {
    const AnalyticsParams params = {
        {"ad_type", ad_type},
        {"placement", placement},
        {"result", result},
        {"connection", Services::Net().Reachable()},
    };
    const char* name = eventType == 0   ? "video_ads_available"
                       : eventType == 1 ? "video_ads_started"
                                        : "video_ads_watch";
    AnalyticsService& a = Services::Analytics();
    a.LogEvent(name, params);
    a.Flush();
}

bool TrackAnalytics::FirstTime(const std::string& key) {
    Prefs& p = Prefs::Shared();
    if (p.GetInt(key, 0) == 1) return false;
    p.SetInt(key, 1);
    return true;
}

void TrackAnalytics::VextaAnalyticsProgressionFunnel1(const std::string& eventName, int id) {
    if (!FirstTime(Funnel1Key(id))) return;
    AnalyticsService& a = Services::Analytics();
    // The id picks the key but is not part of the event, so one eventName can go out once per id.
    a.LogEvent(eventName);
    a.Flush();
}

void TrackAnalytics::VextaAnalyticsProgressionFunnel2(const std::string& eventName, int id) {
    if (!FirstTime(LevelKey(id))) return;
    AnalyticsService& a = Services::Analytics();
    a.LogEvent(eventName + std::to_string(id));
    a.Flush();
    Log::Error("sending ads event");
}

void TrackAnalytics::VextaAnalyticsProgressionFunnel3(const std::string& eventName, int tutNo,
                                                      const std::string& phaseName, int phase) {
    // The key holds tutNo alone: once phase 1 of tutorial 3 is sent, phase 2 of it is dropped.
    if (!FirstTime(TutorialKey(tutNo))) return;
    const std::string name = eventName + std::to_string(tutNo);
    const std::string text = phaseName + std::to_string(phase);
    AnalyticsService& a = Services::Analytics();
    a.LogEvent(name, text);
    a.Flush();
    Log::Error("TUT ana = " + name + text);
}
