// NotificationService: local notifications on channels, and the OS permission to post them.
//
// RequestPermission starts the OS prompt; PermissionStatus reads Pending until the player
// answers (AsksInGame: the game shows the question and passes the answer on). Scheduling
// under an id replaces what was scheduled under it.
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
    int importance = 3;  // None 0, Low 2, Default 3, High 4
    bool showsBadge = false, enableLights = false, enableVibration = false;
    bool canBypassDnd = false;
    int lockScreenVisibility = 0;  // Private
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

    // A desktop has no system prompt: the game asks in a dialog of its own while the request
    // reads Pending, and hands the player's answer back here.
    virtual bool AsksInGame() const { return false; }
    virtual void AnswerPermission(bool /*allowed*/) {}
};
