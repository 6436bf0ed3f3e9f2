/*
 * Checks when the reminders behaviour asks for permission and which notifications it schedules,
 * over a fixed clock, scripted random numbers and a fake notification service. Reminders holds
 * these together, and each Start stands for one more launch: it makes a new behaviour, while the
 * stored answers and the scheduled notifications carry over. A full set has 34 entries, ids 1 to 4
 * for the first hours and 1000 to 1029 at twelve-hour steps. Script the permission answer and the
 * random draws before calling Start, because the behaviour uses them in the frames stepped there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/core/Node.h"
#include "game/services/CustomNotificationsAndroid.h"
#include "platform/Clock.h"
#include "platform/fake/FakeServices.h"
#include "support/GameWorld.h"

namespace {
// An arbitrary fixed start in whole seconds. Every expected fire time is written as an offset from
// it, so the real clock has no influence.
constexpr std::int64_t kNow = 1'800'000'000;
constexpr std::int64_t kHour = 3600;

// The reminders behaviour on its own node, a fixed clock, the scripted services.
struct Reminders {
    FakeServices services;
    GameWorld g;
    // The shared clock outlives this fixture, so the one found here is kept and put back by the
    // destructor. Without that, later tests would run on a fake clock.
    std::unique_ptr<Clock> previousClock;
    FakeClock* clock = nullptr;
    Node* dialog = nullptr;

    Reminders() {
        // The plain pointer is taken before the move, because afterwards the shared slot owns the
        // clock and the tests still need to advance it.
        auto c = std::make_unique<FakeClock>(kNow);
        clock = c.get();
        previousClock = Clock::SetShared(std::move(c));
    }
    ~Reminders() { Clock::SetShared(std::move(previousClock)); }

    // One load of the scene holding the behaviour, stepped a few frames.
    CustomNotificationsAndroid* Start(int frames = 3) {
        // Switches off the node of the previous launch, so that two behaviours do not run side by
        // side. On the first call start is null and there is nothing to switch off.
        if (start) start->SetActive(false);
        start = g.w().CreateNode("CustomNotifications");
        dialog = g.w().CreateNode("Dialog");
        dialog->SetActive(false);
        auto* b = start->AddComponent<CustomNotificationsAndroid>();
        // Assigned before the first step, so the behaviour already has its dialog when it begins
        // to run.
        b->permissionDialog = dialog;
        g.w().Step(frames);
        return b;
    }
    Node* start = nullptr;
};
}  // namespace

TEST(Reminders, FirstRunGrantedSchedulesTheFullSetFromTheClock) {
    Reminders r;
    r.services.notifications->answer = NotificationPermission::Allowed;
    // Picks 7, 3, 7 (again, drawn anew), 11, 20, 29: the first pick (7) is set aside.
    ScriptedRandom& rnd = r.g.Script();
    // The six draws give four usable picks. The second 7 is already taken and is drawn again as
    // 11, so ids 1 to 4 get the texts at 3, 11, 20 and 29.
    for (int v : {7, 3, 7, 11, 20, 29}) rnd.PushInt(v);
    r.Start();

    FakeNotifications& n = *r.services.notifications;
    EXPECT_EQ(n.permissionRequests, 1);
    EXPECT_EQ(n.displayedCleared, 1);
    ASSERT_EQ(n.channels.size(), 1u);
    EXPECT_EQ(n.channels[0].id, "channel_id_getback");
    EXPECT_EQ(n.channels[0].name, "Default Channel GetBack");
    EXPECT_EQ(n.channels[0].description, "Get Back Notification");
    EXPECT_EQ(n.channels[0].importance, 3);
    // 30 reminders at twelve-hour steps plus the four near ones.
    EXPECT_EQ(n.scheduled.size(), 34u);
    EXPECT_EQ(r.g.prefs().GetInt("HasSetConsentForNotifications"), 1);
    EXPECT_EQ(r.g.prefs().GetInt("ConsentForNotifications"), 1);

    for (int i = 0; i < 30; ++i) {
        const auto& s = n.scheduled.at(1000 + i);
        EXPECT_EQ(s.channel, "channel_id_getback");
        // The first is due after 12 hours and each next one 12 hours later: i = 0 gives 12, i = 5
        // gives 72 and i = 29 gives 360 hours, which is 15 days.
        EXPECT_EQ(s.notification.fireTime, kNow + (12 * i + 12) * kHour) << i;
        EXPECT_EQ(s.notification.title, CustomNotificationsAndroid::kTitles[i]);
        EXPECT_EQ(s.notification.text, CustomNotificationsAndroid::kTexts[i]);
        EXPECT_EQ(s.notification.largeIcon, "icon_0");
    }
    EXPECT_EQ(n.scheduled.at(1029).notification.fireTime, kNow + 360 * kHour);
    EXPECT_EQ(n.scheduled.at(1005).notification.title, "Coffee Craze Commotion!");

    // What is expected of one near reminder: its id, the seconds after the start, the index of its
    // title, and whether its icon is the small one. Only id 2 uses the small icon, and it then has
    // no large one.
    struct Near {
        int id;
        std::int64_t after;
        int index;
        bool smallIcon;
    };
    for (const Near& e : {Near{1, 60, 3, false}, Near{2, kHour, 11, true},
                          Near{3, 2 * kHour, 20, false}, Near{4, 3 * kHour, 29, false}}) {
        const Notification& s = n.scheduled.at(e.id).notification;
        EXPECT_EQ(s.fireTime, kNow + e.after) << e.id;
        EXPECT_EQ(s.title, CustomNotificationsAndroid::kTitles[e.index]) << e.id;
        EXPECT_EQ(s.smallIcon, e.smallIcon ? "icon_0" : "") << e.id;
        EXPECT_EQ(s.largeIcon, e.smallIcon ? "" : "icon_0") << e.id;
    }
}

// Each kind of refusal is stored as "asked" = 1 and "consent" = 0. The two later starts read that
// and stay silent, so three launches make one request.
TEST(Reminders, RefusedOnceNothingIsScheduledAndNeverAskedAgain) {
    for (NotificationPermission answer :
         {NotificationPermission::Denied, NotificationPermission::DeniedForGood,
          NotificationPermission::Blocked}) {
        Reminders r;
        r.services.notifications->answer = answer;
        r.Start();
        r.Start();
        r.Start();
        FakeNotifications& n = *r.services.notifications;
        EXPECT_EQ(n.permissionRequests, 1) << static_cast<int>(answer);
        EXPECT_EQ(n.sends, 0);
        EXPECT_EQ(r.g.prefs().GetInt("HasSetConsentForNotifications"), 1);
        EXPECT_EQ(r.g.prefs().GetInt("ConsentForNotifications"), 0);
    }
}

TEST(Reminders, AnInGameQuestionWaitsForTheAnswerAndTheAnswerIsKept) {
    Reminders r;
    FakeNotifications& n = *r.services.notifications;
    n.asksInGame = true;
    // Thirty frames pass with no answer given. Nothing may be scheduled or stored in that time,
    // since an open question is not a refusal.
    auto* b = r.Start(30);
    EXPECT_TRUE(r.dialog->activeSelf()) << "the question is shown while it is open";
    EXPECT_EQ(n.sends, 0);
    EXPECT_EQ(r.g.prefs().GetInt("HasSetConsentForNotifications"), 0);
    b->AllowNotifications();
    r.g.w().Step(2);
    EXPECT_FALSE(r.dialog->activeSelf());
    EXPECT_EQ(n.scheduled.size(), 34u);
    EXPECT_EQ(r.g.prefs().GetInt("ConsentForNotifications"), 1);

    // The next start asks nothing and schedules again from the new time.
    r.clock->Advance(5 * kHour);
    r.Start();
    EXPECT_EQ(n.permissionRequests, 1);
    EXPECT_FALSE(r.dialog->activeSelf());
    // The second launch is 5 hours later and the first reminder 12 hours after that, so 17 hours
    // from kNow.
    EXPECT_EQ(n.scheduled.at(1000).notification.fireTime, kNow + 17 * kHour);
}

TEST(Reminders, ALaterStartReschedulesScheduledIdsAndLeavesDeliveredOnes) {
    Reminders r;
    FakeNotifications& n = *r.services.notifications;
    n.answer = NotificationPermission::Allowed;
    r.Start();
    ASSERT_EQ(n.scheduled.size(), 34u);

    r.clock->Advance(10 * kHour);
    // Clears what the first start may have cancelled, so the checks below see only the second one.
    n.cancelled.clear();
    n.reported[1003] = NotificationState::Delivered;
    n.reported[1004] = NotificationState::Unavailable;
    const std::int64_t before1003 = n.scheduled.at(1003).notification.fireTime;
    r.Start();
    // Still scheduled: cancelled, then sent again from the later start.
    EXPECT_EQ(n.scheduled.at(1005).notification.fireTime, kNow + 10 * kHour + 72 * kHour);
    EXPECT_EQ(std::set<int>(n.cancelled.begin(), n.cancelled.end()).count(1005), 1u);
    // Delivered or unknown to the device: not sent in this start.
    EXPECT_EQ(n.scheduled.at(1003).notification.fireTime, before1003);
    EXPECT_EQ(n.StateOf(1003), NotificationState::Delivered);
    EXPECT_EQ(std::set<int>(n.cancelled.begin(), n.cancelled.end()).count(1003), 0u);
    EXPECT_EQ(n.StateOf(1004), NotificationState::Unavailable);
    // The first start sends all 34. The second leaves out 1003 and 1004 and sends the other 32.
    EXPECT_EQ(n.sends, 34 + 32);
}

// With every draw equal to 0, drawing again until a new value comes up would never end. The choice
// therefore needs another way to reach an unused text, and the four titles must still differ.
TEST(Reminders, ARandomSourceStuckOnOneValueStillFindsFourDistinctPicks) {
    Reminders r;
    r.services.notifications->answer = NotificationPermission::Allowed;
    r.g.Script();  // answers 0 to every draw
    r.Start();
    const FakeNotifications& n = *r.services.notifications;
    std::set<std::string> titles;
    for (int id = 1; id <= 4; ++id) titles.insert(n.scheduled.at(id).notification.title);
    EXPECT_EQ(titles.size(), 4u);
}
