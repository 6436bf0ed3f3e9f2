/*
 * Asks for notification permission until an answer is stored, and schedules reminders at each
 * start where the stored answer is yes. Start launches a routine that registers the channel, reads
 * two preference flags and, with no answer stored, polls the service once a frame until it has
 * one. SetNotifications then builds both series from one clock reading and passes each reminder to
 * SetNotifNew, which decides from the device's state for that id whether to schedule, replace or
 * leave it.
 */
#include "game/services/CustomNotificationsAndroid.h"

#include <algorithm>
#include <vector>

#include "engine/content/FieldsImpl.h"
#include "engine/core/Node.h"
#include "engine/prefs/Prefs.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/Services.h"

namespace {
constexpr const char* kHasSetKey = "HasSetConsentForNotifications";
constexpr const char* kConsentKey = "ConsentForNotifications";
// In seconds, the unit of the clock reading and fire times they are added to.
constexpr std::int64_t kMinute = 60, kHour = 60 * kMinute;
constexpr int kMaxDraws = 1000;
}  // namespace

// Title i goes with text i, so the two tables must keep the same order. A list shorter than
// kReminderCount still compiles but leaves null pointers at its end.
const std::array<const char*, CustomNotificationsAndroid::kReminderCount>
    CustomNotificationsAndroid::kTitles = {
        "Midnight Munchies Madness!", "Burger Bonanza Blitz",      "Donut Delight Delivery!",
        "Wrap & Roll Rendezvous!",    "Chill & Grill Galore!",     "Coffee Craze Commotion!",
        "Salad Sensation Spectacle!", "Nugget Nirvana Now!",       "Foodie Fiesta Fandango!",
        "Delicious Deals Drive!",     "Munch & Crunch Mission!",   "Sip & Snack Soiree!",
        "Wrap It Up Wonderland!",     "Donut Dream Drive!",        "Burger Bliss Bonanza!",
        "Pizza Party Parade!",        "Nugget Nosh Extravaganza!", "Sip & Snack Symphony!",
        "Wrap & Roll Revelry!",       "Coffee Cheers Carnival!",   "Salad Sensation Spree!",
        "Donut Decadence Drive!",     "Burger Binge Bonanza",      "Nugget Nirvana Now!",
        "Wrap & Roll Rhapsody!",      "Chill & Grill Gala!",       "Sip & Snack Soiree!",
        "Donut Dream Drive!",         "Burger Bliss Bonanza!",     "Pizza Party Parade!",
};

const std::array<const char*, CustomNotificationsAndroid::kReminderCount>
    CustomNotificationsAndroid::kTexts = {
        "🍕 Drive-Thru Feast Unleashed! Order Now! 🍟",
        "🍔 Sizzle in the Drive-Thru Frenzy! Hungry? 🍟",
        "🍩 Sweet Cravings? Drive-Thru Now! 🚗",
        "🌯 Roll into Flavorful Drive-Thru Treats! 🚗",
        "🥤 Cool Drinks & Hot Deals Await! 🚗",
        "☕ Wake Up with Drive-Thru Coffee Magic! 🚗",
        "🥗 Fresh Greens, Drive-Thru Dreams! 🚗",
        "🍗 Golden Bites in the Drive-Thru Delight! 🚗",
        "🎉 Dive into Drive-Thru Feast Fun! 🚗",
        "🍔🍟 Crave-Worthy Delights Awaits You! 🚗",
        "🍕 Drive-Thru Adventures Begin Here! 🚗",
        "☕🍩 Drive-Thru Joy in Every Sip! 🚗",
        "🌯 Unwrap Flavor in Drive-Thru Style! 🚗",
        "🍩 Dive into Drive-Thru Sweetness! 🚗",
        "🍔 Unleash Flavor in Every Bite! 🚗",
        "🍕 Drive-Thru Pizza Magic Awaits! 🚗",
        "🍗 Crunchy Bites, Drive-Thru Delight! 🚗",
        "☕🍟 Drive-Thru Harmony of Tastes! 🚗",
        "🌯 Roll into Drive-Thru Delicacies! 🚗",
        "☕🎉 Drive-Thru Coffee Bliss Unleashed! 🚗",
        "🥗 Fresh Greens, Drive-Thru Adventure! 🚗",
        "🍩 Sweet Drive-Thru Surprises Await! 🚗",
        "🍔 Bite into Drive-Thru Happiness! 🚗",
        "🍗 Golden Bites in the Drive-Thru Delight! 🚗",
        " 🌯 Drive-Thru Delights Roll In! 🚗",
        "🍹🍔 Chill & Grill in Drive-Thru Style! 🚗",
        "☕🌮 Drive-Thru Fun Awaits! 🚗",
        "🍩 Dive into Drive-Thru Sweetness! 🚗",
        "🍔 Unleash Flavor in Every Bite! 🚗",
        "🍕 Drive-Thru Pizza Magic Awaits! 🚗",
};

void CustomNotificationsAndroid::Describe(Fields<CustomNotificationsAndroid>& f) {
    f.Field("permissionDialog", &CustomNotificationsAndroid::permissionDialog)
        .Method("AllowNotifications", &CustomNotificationsAndroid::AllowNotifications)
        .Method("DenyNotifications", &CustomNotificationsAndroid::DenyNotifications);
}
CARHOP_REGISTER_COMPONENT(CustomNotificationsAndroid);

int CustomNotificationsAndroid::HasSetConsentForNotifications() {
    return Prefs::Shared().GetInt(kHasSetKey, 0);
}
void CustomNotificationsAndroid::SetHasSetConsentForNotifications(int v) {
    Prefs::Shared().SetInt(kHasSetKey, v);
}
int CustomNotificationsAndroid::ConsentForNotifications() {
    return Prefs::Shared().GetInt(kConsentKey, 0);
}
void CustomNotificationsAndroid::SetConsentForNotifications(int v) {
    Prefs::Shared().SetInt(kConsentKey, v);
}

void CustomNotificationsAndroid::Start() {
    StartRoutine(RequestNotificationPermission());
}

Routine CustomNotificationsAndroid::RequestNotificationPermission() {
    NotificationService& service = Services::Notifications();
    // Runs before any scheduling, because SetNotifNew passes over an id whose reminder is still on
    // display.
    service.CancelAllDisplayed();
    NotificationChannel channel;
    channel.id = kChannelId;
    channel.name = "Default Channel GetBack";
    channel.description = "Get Back Notification";
    service.RegisterChannel(channel);

    // From the second start on, the stored answer decides, not the device's current permission
    // status. A stored refusal ends the routine without scheduling.
    if (HasSetConsentForNotifications() != 0) {
        if (ConsentForNotifications() == 1) SetNotifications();
        co_return;
    }
    service.RequestPermission();
    // Worked out once, before the wait: afterwards the status is no longer Pending, so testing
    // again would give false and the dialog would stay up.
    const bool dialog =
        service.AsksInGame() && service.PermissionStatus() == NotificationPermission::Pending;
    if (Node* d = permissionDialog.Get(); d && dialog) d->SetActive(true);
    // Answer only forwards a button press to the service; the routine learns the outcome here, by
    // polling. Yielding each frame keeps the game running meanwhile.
    while (Services::Notifications().PermissionStatus() == NotificationPermission::Pending)
        co_await NextFrame();
    if (Node* d = permissionDialog.Get(); d && dialog) d->SetActive(false);

    if (Services::Notifications().PermissionStatus() == NotificationPermission::Allowed)
        SetConsentForNotifications(1);
    // Written only after the wait, so quitting with the question open stores nothing and the next
    // start asks again. A refusal leaves the consent flag unwritten, and its default of 0 counts
    // as no.
    SetHasSetConsentForNotifications(1);
    if (ConsentForNotifications() == 1) SetNotifications();
}

void CustomNotificationsAndroid::Answer(bool allowed) {
    Services::Notifications().AnswerPermission(allowed);
}

void CustomNotificationsAndroid::SetNotifNew(int id, const Notification& notif,
                                             const std::string& chanel) {
    NotificationService& service = Services::Notifications();
    switch (service.StateOf(id)) {
        case NotificationState::Unknown:
            service.Schedule(id, notif, chanel);
            break;
        // The pending reminder still has the fire time of an earlier start. Cancelling it first
        // lets the same id carry the new time.
        case NotificationState::Scheduled:
            service.Cancel(id);
            service.Schedule(id, notif, chanel);
            break;
        default:  // delivered and still shown, or the device cannot tell: leave it be
            break;
    }
}

void CustomNotificationsAndroid::SetNotifications() {
    const std::int64_t now = Clock::Shared().Now();
    for (int i = 0; i < kReminderCount; ++i) {
        Notification n;
        n.title = kTitles[i];
        n.text = kTexts[i];
        n.largeIcon = kIcon;
        // With i = 0 this is 12 hours from now, with i = 29 it is 12 * 29 + 12 = 360 hours, or 15
        // days.
        n.fireTime = now + (12 * i + 12) * kHour;
        SetNotifNew(kFirstReminderId + i, n, kChannelId);
    }

    // Five distinct picks; the first is drawn and set aside. A source stuck on one value
    // would keep us drawing for ever, so after enough tries the unused indices are taken in
    // order.
    std::vector<int> picks;
    // Compares indices, not wording: 13 and 27 hold the same title and text, so two near-term
    // reminders can still read alike.
    const auto held = [&](int r) {
        return std::find(picks.begin(), picks.end(), r) != picks.end();
    };
    for (int tries = 0; picks.size() < 5 && tries < kMaxDraws; ++tries) {
        const int r = Random::Shared().Int(kReminderCount);
        if (!held(r)) picks.push_back(r);
    }
    // At least one pick is held by now, so this ends long before the table does. If every draw
    // gave 7, picks becomes 7, 0, 1, 2, 3.
    for (int r = 0; picks.size() < 5; ++r)
        if (!held(r)) picks.push_back(r);
    struct NearTerm {
        int id;
        std::int64_t after;
        bool smallIcon;
    };
    // The loop bound of 4 and the five picks are sized for these four rows; adding a row means
    // changing all three.
    constexpr NearTerm kNear[] = {
        {1, kMinute, false}, {2, kHour, true}, {3, 2 * kHour, false}, {4, 3 * kHour, false}};
    for (int k = 0; k < 4; ++k) {
        // Skips the pick set aside: picks 4, 9, 0, 22, 17 give ids 1 to 4 the entries 9, 0, 22 and
        // 17.
        const int index = picks[k + 1];
        Notification n;
        n.title = kTitles[index];
        n.text = kTexts[index];
        if (kNear[k].smallIcon)
            n.smallIcon = kIcon;
        else
            n.largeIcon = kIcon;
        n.fireTime = now + kNear[k].after;
        SetNotifNew(kNear[k].id, n, kChannelId);
    }
}
