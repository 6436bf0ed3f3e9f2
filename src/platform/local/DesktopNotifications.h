// DesktopNotifications: come-back reminders on a desktop.
//
// A desktop has no permission prompt of its own, so the game asks in a dialog (AsksInGame)
// and answers through AnswerPermission. Reminders are kept in a table of the save's SQLite
// file, so they outlive the run; scheduling an id replaces its row. While the game runs the
// app calls PostDue now and then; `carhop --post-due-reminders` calls it once, for a timer
// the player sets up. Posting goes through the poster (libnotify in the game, a recorder in
// tests); a reminder the desktop would not take stays due for the next try.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Notifications.h"

class DesktopNotifications final : public NotificationService {
public:
    // True when the desktop took the notification.
    using Poster = std::function<bool(const Notification&)>;

    // The reminders table lives in the SQLite file at storePath (the save).
    DesktopNotifications(const std::string& storePath, Poster poster);
    ~DesktopNotifications() override;

    void RegisterChannel(const NotificationChannel& channel) override;
    void RequestPermission() override;
    NotificationPermission PermissionStatus() const override { return permission; }
    void Schedule(int id, const Notification& notification, const std::string& channelId) override;
    NotificationState StateOf(int id) const override;
    void Cancel(int id) override;
    void CancelAllDisplayed() override;
    bool AsksInGame() const override { return true; }
    void AnswerPermission(bool allowed) override;

    // What one round of posting found: reminders due, and how many of them the desktop took
    // (the rest stay due for the next round).
    struct Posting {
        int due = 0;
        int posted = 0;
    };
    // Posts every reminder due at `now` (seconds since the epoch), oldest first, stopping at
    // the first one the desktop does not take.
    Posting PostDue(std::int64_t now);
    // Whether the table could be opened; without it nothing is kept and StateOf is unavailable.
    bool Usable() { return Store() != nullptr; }

    // The desktop's notification server through libnotify.
    static bool PostWithLibnotify(const Notification& n);

private:
    class Db;
    // Opened at first use: the save's folder is made when the game opens its store, after
    // the services are installed.
    Db* Store() const;
    std::string storePath;
    mutable std::unique_ptr<Db> db;
    mutable bool opened = false;
    Poster poster;
    NotificationPermission permission = NotificationPermission::NotRequested;
    std::vector<std::string> channels;
    bool saidPostFailed = false;
};
