/*
 * Drives a TrackAnalytics component against fake platform services and reads back the events and
 * flushes that the fake analytics service recorded. Progression events are remembered in the
 * preference store under a key made from kind and number, so a repeat sends nothing. Ad events
 * arrive through the ad service, which holds a limited number of them until a component listens.
 * The tests create the fakes first, then the world, then the component, and step the world once
 * before they look at the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "game/core/GameManager.h"
#include "game/services/TrackAnalytics.h"
#include "platform/fake/FakeServices.h"
#include "support/FlowScene.h"
#include "support/GameWorld.h"

namespace {
// Member order matters: the fakes are built before the world that uses them and, as members are
// destroyed in reverse, outlive it.
struct Analytics {
    FakeServices services;
    GameWorld g;
    TrackAnalytics* t = nullptr;
    Analytics() {
        t = g.w().CreateNode("TrackAnalytics")->AddComponent<TrackAnalytics>();
        // The component gets its first frame here, before a test reads TrackAnalytics::Instance or
        // sends an event.
        g.w().Step();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : services.analytics->events) out.push_back(e.name);
        return out;
    }
};

enum class Kind { Funnel1, Level, Tutorial };

// The tutorial phase is fixed at 2, so n is the only number that varies. The label texts, spelling
// included, become part of the recorded names: Level with 5 gives "Win_Level_No = 5", while
// Funnel1 records the bare "Funnel".
void Send(TrackAnalytics& t, Kind k, int n) {
    switch (k) {
        case Kind::Funnel1:
            t.VextaAnalyticsProgressionFunnel1("Funnel", n);
            break;
        case Kind::Level:
            t.VextaAnalyticsProgressionFunnel2("Win_Level_No = ", n);
            break;
        case Kind::Tutorial:
            t.VextaAnalyticsProgressionFunnel3("Curent_Tutorial = ", n, " , Phase_Number =", 2);
            break;
    }
}
}  // namespace

TEST(Analytics, ProgressionEventsGoOncePerNumberAndKindAndEachIsFlushed) {
    Analytics a;
    ASSERT_EQ(TrackAnalytics::Instance, a.t);
    // Each kind twice on 5, then the other kinds on the same number: one event per kind.
    for (Kind k :
         {Kind::Level, Kind::Level, Kind::Tutorial, Kind::Tutorial, Kind::Funnel1, Kind::Funnel1})
        Send(*a.t, k, 5);
    // A new number of a kind already sent still goes out. This is the fourth event, which is why
    // four flushes are expected below.
    Send(*a.t, Kind::Level, 6);
    EXPECT_EQ(a.Names(), (std::vector<std::string>{"Win_Level_No = 5", "Curent_Tutorial = 5",
                                                   "Funnel", "Win_Level_No = 6"}));
    // Index 1 is the first tutorial event; its second label and the phase 2 are joined into one
    // text.
    EXPECT_EQ(a.services.analytics->events[1].parameterText, " , Phase_Number =2");
    EXPECT_EQ(a.services.analytics->flushes, 4) << "every event is flushed at once";
    EXPECT_TRUE(a.g.w().log.Contains("sending ads event"));
    EXPECT_TRUE(a.g.w().log.Contains("TUT ana = Curent_Tutorial = 5 , Phase_Number =2"));
    // The level keys stay the plain number, as older saves hold them.
    EXPECT_EQ(a.g.prefs().GetInt("5"), 1);
    // These two kinds carry a prefix, so 5 can be stored for all three kinds without one blocking
    // another.
    EXPECT_EQ(a.g.prefs().GetInt("Tutorial_5"), 1);
    EXPECT_EQ(a.g.prefs().GetInt("Funnel1_5"), 1);
}

TEST(Analytics, AWonLevelInAnOlderSaveStillBlocksItsEvent) {
    Analytics a;
    // Stands for a level 12 already reported in an earlier session. The level event finds the
    // plain key "12" set and stays away, while the tutorial event depends on "Tutorial_12", which
    // is unset.
    a.g.prefs().SetInt("12", 1);
    Send(*a.t, Kind::Level, 12);
    Send(*a.t, Kind::Tutorial, 12);
    EXPECT_EQ(a.Names(), (std::vector<std::string>{"Curent_Tutorial = 12"}));
}

TEST(Analytics, AdEventsFromTheServiceCarryTheirKindAndTheConnection) {
    Analytics a;
    struct Case {
        AdEvent::Kind kind;
        const char* adType;
        const char* result;
        bool online;
        const char* name;
    };
    // The event name follows from the kind, not from the result: the first row reports
    // "not_available" and is still named "video_ads_available".
    const Case cases[] = {
        {AdEvent::Available, "interstitial", "not_available", true, "video_ads_available"},
        {AdEvent::Started, "rewarded", "started", false, "video_ads_started"},
        {AdEvent::Watched, "rewarded", "watched", true, "video_ads_watch"},
    };
    for (const Case& c : cases) {
        // Set before each event because the connection is read per event; the true, false, true
        // sequence would expose a value kept from the first one.
        a.services.net->reachable = c.online;
        a.services.ads->SendEvent({c.kind, c.adType, "default", c.result});
    }
    // Calls the component directly, past the ad service, with a type number that none of the rows
    // above uses.
    a.t->VextaAnalyticsAdsInfo(7, "interstitial", "default", "clicked");
    const auto& ev = a.services.analytics->events;
    ASSERT_EQ(ev.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ev[i].name, cases[i].name);
        EXPECT_EQ(std::get<std::string>(ev[i].params.at("ad_type")), cases[i].adType);
        EXPECT_EQ(std::get<std::string>(ev[i].params.at("placement")), "default");
        EXPECT_EQ(std::get<std::string>(ev[i].params.at("result")), cases[i].result);
        EXPECT_EQ(std::get<bool>(ev[i].params.at("connection")), cases[i].online) << i;
    }
    EXPECT_EQ(ev[3].name, "video_ads_watch") << "any other type is a watch event";
    EXPECT_EQ(a.services.analytics->flushes, 4);
}

TEST(Analytics, ALaterCopyNeitherReplacesTheFirstNorDoublesAdEvents) {
    Analytics a;
    auto* second = a.g.w().CreateNode("Second")->AddComponent<TrackAnalytics>();
    a.g.w().Step();
    EXPECT_EQ(TrackAnalytics::Instance, a.t);
    // With two components alive, one ad event must leave one record; two records would mean that
    // both were listening.
    a.services.ads->SendEvent({AdEvent::Started, "rewarded", "default", "started"});
    EXPECT_EQ(a.services.analytics->events.size(), 1u);
    // The copy going away leaves the first one listening.
    a.g.w().engine.Destroy(second->node());
    a.g.w().Step();
    a.services.ads->SendEvent({AdEvent::Started, "rewarded", "default", "started"});
    EXPECT_EQ(a.services.analytics->events.size(), 2u);
}

TEST(Analytics, AWonLevelIsReportedOnceByTheGameController) {
    FakeServices services;
    FlowScene f;
    ASSERT_TRUE(f.Load());
    f.w().CreateNode("TrackAnalytics")->AddComponent<TrackAnalytics>();
    f.w().Step();
    f.gm->curLevel = 3;
    f.gm->EnableGameWin();
    // The second win of the same level must add no event, so the size below stays 1.
    f.gm->EnableGameWin();
    ASSERT_EQ(services.analytics->events.size(), 1u);
    EXPECT_EQ(services.analytics->events[0].name, "Win_Level_No = 3");
}

TEST(Analytics, AdEventsReportedBeforeTheGatewayExistsReachItInOrder) {
    FakeServices services;
    GameWorld g;
    services.ads->SendEvent({AdEvent::Available, "rewarded", "default", "success"});
    services.ads->SendEvent({AdEvent::Available, "rewarded", "default", "not_available"});
    // With the two events above, this offers kMaxQueued + 2 in all. The queue keeps the earliest,
    // so both "rewarded" events survive and the last two "watched" ones are dropped.
    for (std::size_t i = 0; i < AdService::kMaxQueued; ++i)
        services.ads->SendEvent({AdEvent::Watched, "interstitial", "default", "watched"});
    EXPECT_TRUE(services.analytics->events.empty());
    g.w().CreateNode("TrackAnalytics")->AddComponent<TrackAnalytics>();
    g.w().Step();
    // A reference, not a copy, so the final size check also sees the event sent after the queue
    // was emptied.
    const auto& ev = services.analytics->events;
    ASSERT_EQ(ev.size(), AdService::kMaxQueued) << "held up to the limit, the oldest first";
    EXPECT_EQ(ev[0].name, "video_ads_available");
    EXPECT_EQ(std::get<std::string>(ev[0].params.at("result")), "success");
    EXPECT_EQ(std::get<std::string>(ev[1].params.at("result")), "not_available");
    EXPECT_EQ(ev.back().name, "video_ads_watch");
    services.ads->SendEvent({AdEvent::Started, "rewarded", "default", "started"});
    EXPECT_EQ(ev.size(), AdService::kMaxQueued + 1) << "sent at once while it listens";
}
