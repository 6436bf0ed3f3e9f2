// CustomNotificationsAndroid: asks once whether the game may post come-back reminders and,
// while it may, schedules them afresh at every start: thirty at twelve-hour steps over fifteen
// days (ids 1000 to 1029) and four near-term ones within three hours (ids 1 to 4). Starting
// again moves them all into the future, so they only fire once the player stays away.
//
// Where the notification service asks in-game (a desktop), `permissionDialog` is shown while
// the question is open; its buttons call AllowNotifications and DenyNotifications.
#pragma once

#include <array>
#include <string>

#include "engine/core/Behaviour.h"
#include "platform/Notifications.h"

template <class T>
class Fields;

class CustomNotificationsAndroid final : public Behaviour {
public:
    static constexpr const char* kChannelId = "channel_id_getback";
    static constexpr const char* kIcon = "icon_0";
    static constexpr int kReminderCount = 30;
    static constexpr int kFirstReminderId = 1000;
    static const std::array<const char*, kReminderCount> kTitles;
    static const std::array<const char*, kReminderCount> kTexts;

    Handle<Node> permissionDialog;  // optional

    static void Describe(Fields<CustomNotificationsAndroid>& f);
    void Start() override;

    static int HasSetConsentForNotifications();
    static void SetHasSetConsentForNotifications(int v);
    static int ConsentForNotifications();
    static void SetConsentForNotifications(int v);

    // Sends notif under id unless the device already delivered it (or cannot say).
    static void SetNotifNew(int id, const Notification& notif, const std::string& chanel);
    static void SetNotifications();

    void AllowNotifications() { Answer(true); }
    void DenyNotifications() { Answer(false); }

private:
    Routine RequestNotificationPermission();
    void Answer(bool allowed);
};
