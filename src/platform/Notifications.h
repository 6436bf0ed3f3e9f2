// NotificationService: local notifications on channels, and the OS permission to post them.
//
// RequestPermission starts the OS prompt; PermissionStatus reads Pending until the player
// answers. Scheduling under an id replaces what was scheduled under it.
#pragma once

#include <cstdint>
#include <string>

enum class NotificationPermission {
    NotRequested = 0,
    Allowed = 1,
    Denied = 2,
    DeniedForGood = 3,
    Pending = 4,
    Blocked = 5,
};

enum class NotificationState { Unavailable = -1, Unknown = 0, Scheduled = 1, Delivered = 2 };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
};

struct Notification {
    std::string title;
    std::string text;
    std::int64_t fireTime = 0;  // local wall time, seconds since the Unix epoch
    std::string smallIcon;
    std::string largeIcon;
};

class NotificationService {
public:
    virtual ~NotificationService() = default;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    virtual void RequestPermission() = 0;
    virtual NotificationPermission PermissionStatus() const = 0;
    virtual void Schedule(int id, const Notification& notification,
                          const std::string& channelId) = 0;
    virtual NotificationState StateOf(int id) const = 0;
    virtual void Cancel(int id) = 0;
    // Takes every notification of the game off the screen.
    virtual void CancelAllDisplayed() = 0;
};
