/*
 * Keeps the game's reminders as rows in the save's SQLite file and hands the due ones to a poster
 * function. Reminder calls reach the file through Store(), which opens it on first use and gives
 * null when that failed; scheduling then does nothing and StateOf reads Unavailable. Schedule
 * writes a row as undelivered, PostDue marks it delivered once the poster took it, and Cancel or
 * CancelAllDisplayed deletes it. Permission is a separate state in memory: RequestPermission makes
 * it Pending and AnswerPermission settles it.
 */
#include "platform/local/DesktopNotifications.h"

#include <fmt/format.h>
#include <libnotify/notify.h>
#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/prefs/SaveLeftovers.h"

// One connection to the save's file with the reminders table. Every statement is bound, never
// pasted together, so the texts may hold anything.
class DesktopNotifications::Db {
public:
    explicit Db(sqlite3* c) : c(c) {}
    ~Db() { sqlite3_close(c); }

    static std::unique_ptr<Db> Open(const std::string& path) {
        // Built before the open because SQLITE_OPEN_CREATE can make a new file; both failure paths
        // end in RemoveNew.
        const SaveLeftovers before(path);
        sqlite3* c = nullptr;
        if (sqlite3_open_v2(path.c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            Log::Warning(fmt::format("Reminders: cannot open {} ({}); none are kept", path,
                                     c ? sqlite3_errmsg(c) : "out of memory"));
            // A failed open usually still yields a connection, which has to be closed once its
            // message was read; closing null does nothing.
            sqlite3_close(c);
            before.RemoveNew();
            return nullptr;
        }
        auto db = std::make_unique<Db>(c);
        // The save is shared with the preferences, opened first: where they cannot write
        // (another program holds the lock, the disk is full) the reminders cannot either. They
        // already waited once for a lock, so this look does not wait again.
        const bool writable = db->Exec("BEGIN IMMEDIATE") && db->Exec("ROLLBACK");
        // Set only after the probe above, so a lock held elsewhere fails BEGIN IMMEDIATE at once,
        // while later statements retry for up to 200 ms.
        sqlite3_busy_timeout(c, 200);
        if (!writable ||
            !db->Exec("CREATE TABLE IF NOT EXISTS reminders (id INTEGER PRIMARY KEY, "
                      "channel TEXT NOT NULL, title TEXT NOT NULL, body TEXT NOT NULL, "
                      "small_icon TEXT NOT NULL, large_icon TEXT NOT NULL, "
                      "fire_time INTEGER NOT NULL, delivered INTEGER NOT NULL DEFAULT 0)")) {
            Log::Warning(fmt::format("Reminders: {} cannot hold them ({}); none are kept", path,
                                     sqlite3_errmsg(c)));
            db.reset();
            before.RemoveNew();
            return nullptr;
        }
        return db;
    }

    bool Exec(const char* sql) { return sqlite3_exec(c, sql, nullptr, nullptr, nullptr) == 0; }

    // A prepared statement that finalises itself.
    struct Stmt {
        sqlite3_stmt* s = nullptr;
        Stmt(sqlite3* c, const char* sql) {
            // A failed prepare leaves s null, so Step gives SQLITE_ERROR and callers need only
            // check that one result.
            if (sqlite3_prepare_v2(c, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
        }
        ~Stmt() { sqlite3_finalize(s); }
        Stmt(const Stmt&) = delete;
        Stmt& operator=(const Stmt&) = delete;
        void Text(int i, const std::string& t) {
            // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go away before Step.
            // Parameters count from 1, but Column counts from 0.
            sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
        void Int(int i, std::int64_t v) { sqlite3_bind_int64(s, i, v); }
        int Step() { return s ? sqlite3_step(s) : SQLITE_ERROR; }
        std::string Column(int i) {
            const unsigned char* t = sqlite3_column_text(s, i);
            return t ? reinterpret_cast<const char*>(t) : "";
        }
    };

    sqlite3* c;
};

DesktopNotifications::DesktopNotifications(const std::string& path, Poster p)
    : storePath(path), poster(std::move(p)) {}

DesktopNotifications::Db* DesktopNotifications::Store() const {
    if (!opened) {
        // Set before the attempt, so a failed open is not tried again by each later call.
        opened = true;
        db = Db::Open(storePath);
    }
    return db.get();
}

DesktopNotifications::~DesktopNotifications() = default;

void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) {
    // The desktop has no channels; the id is kept with each reminder for what it was sent on.
    for (const std::string& c : channels)
        if (c == channel.id) return;
    channels.push_back(channel.id);
}

void DesktopNotifications::RequestPermission() {
    if (permission == NotificationPermission::NotRequested)
        permission = NotificationPermission::Pending;
}

void DesktopNotifications::AnswerPermission(bool allowed) {
    if (permission != NotificationPermission::Pending) return;
    permission = allowed ? NotificationPermission::Allowed : NotificationPermission::Denied;
}

// REPLACE drops a row with the same id and the new one starts at delivered 0, so if id 5 was
// already posted, it reads Scheduled again and posts anew when due.
void DesktopNotifications::Schedule(int id, const Notification& n, const std::string& channelId) {
    Db* store = Store();
    if (!store) return;
    Db::Stmt st(store->c,
                "INSERT OR REPLACE INTO reminders (id, channel, title, body, small_icon, "
                "large_icon, fire_time, delivered) VALUES (?, ?, ?, ?, ?, ?, ?, 0)");
    st.Int(1, id);
    st.Text(2, channelId);
    st.Text(3, n.title);
    st.Text(4, n.text);
    st.Text(5, n.smallIcon);
    st.Text(6, n.largeIcon);
    st.Int(7, n.fireTime);
    if (st.Step() != SQLITE_DONE)
        Log::Warning(
            fmt::format("Reminders: reminder {} not kept ({})", id, sqlite3_errmsg(store->c)));
}

NotificationState DesktopNotifications::StateOf(int id) const {
    Db* store = Store();
    if (!store) return NotificationState::Unavailable;
    Db::Stmt st(store->c, "SELECT delivered FROM reminders WHERE id = ?");
    st.Int(1, id);
    const int rc = st.Step();
    // SQLITE_DONE without a row means the id is not in the table. Any other code but SQLITE_ROW is
    // a failed read, such as a lock that outlasts the timeout.
    if (rc == SQLITE_DONE) return NotificationState::Unknown;
    if (rc != SQLITE_ROW) return NotificationState::Unavailable;
    return sqlite3_column_int(st.s, 0) ? NotificationState::Delivered
                                       : NotificationState::Scheduled;
}

void DesktopNotifications::Cancel(int id) {
    Db* store = Store();
    if (!store) return;
    Db::Stmt st(store->c, "DELETE FROM reminders WHERE id = ?");
    st.Int(1, id);
    st.Step();
}

void DesktopNotifications::CancelAllDisplayed() {
    // Posted reminders are the desktop's to show now; forgetting them lets their ids be
    // scheduled again.
    if (Db* store = Store()) store->Exec("DELETE FROM reminders WHERE delivered = 1");
}

// Returns how many were due and how many the poster took. With three due and the second refused,
// the result is 3 and 1, and the last two stay due for the next call.
DesktopNotifications::Posting DesktopNotifications::PostDue(std::int64_t now) {
    Db* store = Store();
    if (!store || !poster) return {};
    struct Due {
        int id;
        Notification n;
    };
    std::vector<Due> due;
    {
        // The inner block finalises the query before any posting, so no read stays open while the
        // poster runs and the updates write.
        Db::Stmt st(store->c,
                    "SELECT id, title, body, small_icon, large_icon, fire_time FROM reminders "
                    "WHERE delivered = 0 AND fire_time <= ? ORDER BY fire_time, id");
        // The time now itself counts as due. At 100, id 9 due at 90 goes before id 4 due at 100,
        // and one due at 101 waits.
        st.Int(1, now);
        while (st.Step() == SQLITE_ROW) {
            Due d;
            d.id = sqlite3_column_int(st.s, 0);
            d.n.title = st.Column(1);
            d.n.text = st.Column(2);
            d.n.smallIcon = st.Column(3);
            d.n.largeIcon = st.Column(4);
            d.n.fireTime = sqlite3_column_int64(st.s, 5);
            due.push_back(std::move(d));
        }
    }
    int posted = 0;
    for (const Due& d : due) {
        if (!poster(d.n)) {
            if (!saidPostFailed)
                Log::Warning(
                    "Reminders: the desktop's notification server did not take a "
                    "reminder; it stays due");
            saidPostFailed = true;
            break;
        }
        // Marked one by one and only after the poster took it, so a run that ends in between
        // leaves the reminder due rather than lost.
        Db::Stmt st(store->c, "UPDATE reminders SET delivered = 1 WHERE id = ?");
        st.Int(1, d.id);
        st.Step();
        ++posted;
    }
    return {static_cast<int>(due.size()), posted};
}

bool DesktopNotifications::PostWithLibnotify(const Notification& n) {
    if (!notify_is_initted() && !notify_init("Carhop")) return false;
    NotifyNotification* shown =
        notify_notification_new(n.title.c_str(), n.text.c_str(), "applications-games");
    GError* error = nullptr;
    const bool ok = notify_notification_show(shown, &error);
    if (error) {
        Log::Info(fmt::format("Reminders: libnotify: {}", error->message));
        g_error_free(error);
    }
    // Gives back the reference that notify_notification_new returned; without this each post would
    // leak one object.
    g_object_unref(G_OBJECT(shown));
    return ok;
}
