// SqlitePrefs.cpp: the preferences store kept in one SQLite file, read whole into memory
// on open and written through on every change.
//
// Sections, in file order:
//   schema and statements  the table, its markers and the statements used on it
//   damaged files          telling damage from an unusable place; moving a bad file aside
//   the connection         open, check, create and load; one upsert or delete per change
//   opening                Open: a damaged file moved aside for a fresh one; a read-only
//                          one, a newer version's or one another running copy holds read
//                          and left alone; memory only when the place is unusable
//   reads and writes       the cache answers reads; writes go through, failures told once,
//                          damage a write finds handled as at open

#include "engine/prefs/SqlitePrefs.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/file.h>

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsText.h"
#include "engine/prefs/SaveLeftovers.h"

namespace fs = std::filesystem;

// --- schema and statements ---------------------------------------------------------------

namespace {
// Stored in the type column; the value column holds the matching SQLite storage class. The
// table has no constraints on purpose: the integrity check enforces them, and one bad row
// would then cost the whole file. Rows are checked one by one on load instead.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// Marks the file as ours, so a stray SQLite database at the same path is not mistaken for one.
constexpr int kApplicationId = 0x43726870;
constexpr int kSchemaVersion = 1;

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE prefs (key TEXT PRIMARY KEY, type INTEGER, value);"
    "PRAGMA application_id = 1131571312;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(kApplicationId == 1131571312 && kSchemaVersion == 1, "keep kCreateSchema in step");

constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
// The columns by name: a newer version's file may have more.
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";

// How long to wait on a short-lived lock (a tool reading the file) before a write gives up.
// Another running copy of the game is found at once through the lock file instead.
constexpr int kBusyTimeoutMs = 200;

// --- damaged files -----------------------------------------------------------------------

// A failure to open: either the file itself is bad (move it aside and start over) or the
// place is unusable (busy, read-only, no permission), where moving the file would not help
// and could take a healthy store away from another running copy of the game. A file from a
// newer version of the game is neither: it is read and left as it is for that version.
struct OpenFailure {
    bool damaged;
    std::string reason;
    bool readOnly = false;  // the file can be read but not written: worth opening read-only
    bool newer = false;     // a later layout: readable, never to be written by this version
    bool locked = false;    // another program holds a lock on it: readable, not ours to write
};

bool IsDamage(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return true;
        default:
            break;
    }
    return rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ || rc == SQLITE_IOERR_CORRUPTFS;
}

// A view's bytes for sqlite3_bind_text64: an empty view may have no data pointer, which
// SQLite would bind as NULL rather than as an empty text.
const char* TextData(std::string_view s) {
    return s.data() ? s.data() : "";
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int bytes = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

bool HasWriteBit(const fs::path& p) {
    std::error_code ec;
    const fs::perms perms = fs::status(p, ec).permissions();
    if (ec) return true;
    return (perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) !=
           fs::perms::none;
}

// A save the player (or the system) made read-only: the file, or the folder that SQLite must
// write its log beside it in. The write bits count even for root, who could write anyway:
// they are how a player says "leave this file alone".
bool IsReadOnlyPlace(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) parent = ".";
    return !HasWriteBit(path) || access(path.c_str(), W_OK) != 0 || !HasWriteBit(parent) ||
           access(parent.c_str(), W_OK | X_OK) != 0;
}

// "file:" URI for path with immutable=1: SQLite then reads the file without locks or a
// shared-memory file, the only way to read a store in a folder it cannot write to.
std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c == 0x7f)
            uri += fmt::format("%{:02X}", c);
        else
            uri += static_cast<char>(c);
    }
    return uri + "?immutable=1";
}

// Renames path and its SQLite sidecar files to "<path>.corrupt-<unix time>" (plus the same
// suffixes). The sidecars must go too: a leftover journal or WAL would be replayed into the
// fresh file. Returns the new name, or nothing with *error set.
std::optional<std::string> MoveAside(const std::string& path, std::string* error) {
    const std::string base =
        fmt::format("{}.corrupt-{}", path, static_cast<long long>(std::time(nullptr)));
    std::string aside = base;
    auto taken = [&](const std::string& name) {
        if (SaveLeftovers::Exists(name)) return true;
        for (const char* s : kSidecars)
            if (SaveLeftovers::Exists(name + s)) return true;
        return false;
    };
    for (int n = 2; taken(aside); ++n) aside = fmt::format("{}-{}", base, n);

    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        *error = ec.message();
        return std::nullopt;
    }
    for (const char* s : kSidecars) {
        if (!SaveLeftovers::Exists(path + s)) continue;
        fs::rename(path + s, aside + s, ec);
        if (ec) fs::remove(path + s, ec);
        if (ec) {
            *error = fmt::format("cannot move or remove {}{}: {}", path, s, ec.message());
            return std::nullopt;
        }
    }
    return aside;
}
}  // namespace

// --- the connection ----------------------------------------------------------------------

// One open database with its statements, prepared once and reused for every call.
class SqlitePrefs::Connection {
public:
    ~Connection() {
        for (sqlite3_stmt* s : {upsert, remove, removeAll}) sqlite3_finalize(s);
        sqlite3_close(db);
    }

    // Opens path, checks it is a healthy store of ours (creating the table in a new file) and
    // loads every entry into cache. On failure cache may hold a partial load.
    // Read-only connections (readOnly, immutable) only load: no schema, no log, no statements.
    static std::unique_ptr<Connection> Connect(const std::string& path, MemoryPrefs& cache,
                                               OpenFailure* failure, bool readOnly = false,
                                               bool immutable = false,
                                               int busyMs = kBusyTimeoutMs) {
        auto c = std::unique_ptr<Connection>(new Connection());
        const std::string name = immutable ? ImmutableUri(path) : path;
        const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                                   : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        int rc = sqlite3_open_v2(name.c_str(), &c->db, flags, nullptr);
        if (rc != SQLITE_OK) return c->Fail(rc, failure);
        sqlite3_extended_result_codes(c->db, 1);
        // Until the file proves healthy, closing must not delete its log: SQLite drops the
        // WAL of a file it cannot read, and the log may hold the newest values.
        c->SetPersistWal(true);
        sqlite3_busy_timeout(c->db, busyMs);
        if (!readOnly && sqlite3_db_readonly(c->db, "main") == 1) {
            *failure = {false, "the file is read-only", true};
            return nullptr;
        }

        // Check before switching to WAL, so a file that is not ours is moved aside untouched.
        std::vector<std::string> rows;
        if ((rc = c->Query("PRAGMA quick_check", &rows)) != SQLITE_OK) return c->Fail(rc, failure);
        if (rows.size() != 1 || rows[0] != "ok") {
            *failure = {true, fmt::format("integrity check failed: {}",
                                          rows.empty() ? std::string("no result") : rows[0])};
            return nullptr;
        }
        if (!c->EnsureSchema(failure, readOnly)) return nullptr;
        if (readOnly) return c->Load(path, cache, failure) ? std::move(c) : nullptr;

        if ((rc = c->Query("PRAGMA journal_mode = WAL", &rows)) != SQLITE_OK)
            return c->Fail(rc, failure);
        if (rows.size() != 1 || rows[0] != "wal") {
            *failure = {false, "cannot switch the file to write-ahead logging"};
            return nullptr;
        }
        // FULL syncs the log on every commit: a Set survives power loss, not only a kill.
        if ((rc = c->Query("PRAGMA synchronous = FULL", &rows)) != SQLITE_OK)
            return c->Fail(rc, failure);
        // A program that holds the write lock (a tool with a transaction open) would make
        // every Set wait out the busy timeout: find it now, once, and read the file instead.
        if ((rc = c->Query("BEGIN IMMEDIATE", &rows)) != SQLITE_OK) return c->Fail(rc, failure);
        if ((rc = c->Query("ROLLBACK", &rows)) != SQLITE_OK) return c->Fail(rc, failure);

        for (auto [sql, stmt] : {std::pair{kUpsert, &c->upsert}, std::pair{kDelete, &c->remove},
                                 std::pair{kDeleteAll, &c->removeAll}}) {
            if ((rc = sqlite3_prepare_v3(c->db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt,
                                         nullptr)) != SQLITE_OK)
                return c->Fail(rc, failure);
        }
        if (!c->Load(path, cache, failure)) return nullptr;
        c->SetPersistWal(false);
        return c;
    }

    bool Upsert(std::string_view key, int type, auto bindValue) {
        Bind(upsert, 1, key);
        sqlite3_bind_int(upsert, 2, type);
        bindValue(upsert, 3);
        return Run(upsert);
    }

    bool Delete(std::string_view key) {
        Bind(remove, 1, key);
        return Run(remove);
    }

    bool DeleteAll() { return Run(removeAll); }

    static void Bind(sqlite3_stmt* stmt, int index, std::string_view text) {
        sqlite3_bind_text64(stmt, index, TextData(text), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }

    std::string LastError() const { return lastError.empty() ? sqlite3_errmsg(db) : lastError; }
    // The file itself is bad: the last failed write met damage the opening check missed.
    bool LastWriteFoundDamage() const { return lastCode != SQLITE_DONE && IsDamage(lastCode); }

private:
    Connection() = default;

    void SetPersistWal(bool on) {
        int flag = on ? 1 : 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &flag);
    }

    std::unique_ptr<Connection> Fail(int rc, OpenFailure* failure) {
        std::string message = !lastError.empty() ? lastError
                              : db               ? sqlite3_errmsg(db)
                                                 : sqlite3_errstr(rc);
        *failure = {IsDamage(rc), message};
        failure->locked = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
        return nullptr;
    }

    // Runs a constant statement, handing every row to onRow. Keeps the error text, which
    // finalizing would otherwise clear.
    template <typename OnRow>
    int Each(const char* sql, OnRow onRow) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(stmt);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK) lastError = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return rc;
    }

    // The first column of every row, as text.
    int Query(const char* sql, std::vector<std::string>* rows) {
        rows->clear();
        return Each(sql, [&](sqlite3_stmt* stmt) { rows->push_back(ColumnText(stmt, 0)); });
    }

    int QueryInt(const char* sql, int* value) {
        std::vector<std::string> rows;
        int rc = Query(sql, &rows);
        if (rc == SQLITE_OK) *value = rows.size() == 1 ? std::atoi(rows[0].c_str()) : -1;
        return rc;
    }

    bool EnsureSchema(OpenFailure* failure, bool readOnly) {
        int appId = 0, version = 0, objects = 0, rc;
        if ((rc = QueryInt("PRAGMA application_id", &appId)) != SQLITE_OK ||
            (rc = QueryInt("PRAGMA user_version", &version)) != SQLITE_OK ||
            (rc = QueryInt("SELECT count(*) FROM sqlite_master", &objects)) != SQLITE_OK) {
            Fail(rc, failure);
            return false;
        }
        if (appId == 0 && version == 0 && objects == 0) {
            if (readOnly) {
                *failure = {false, "the file is read-only and holds no store yet"};
                return false;
            }
            char* error = nullptr;
            rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, &error);
            if (rc != SQLITE_OK) {
                *failure = {IsDamage(rc), error ? error : sqlite3_errstr(rc)};
                sqlite3_free(error);
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                return false;
            }
            return true;
        }
        if (appId != kApplicationId) {
            *failure = {true, "not a preferences file"};
            return false;
        }
        if (version > kSchemaVersion && !readOnly) {
            *failure = {false, fmt::format("layout version {}", version), false, true};
            return false;
        }
        if (version < kSchemaVersion) {
            *failure = {true, fmt::format("unsupported layout version {}", version)};
            return false;
        }
        std::vector<std::string> columns;
        if ((rc = Query("SELECT name FROM pragma_table_info('prefs')", &columns)) != SQLITE_OK) {
            Fail(rc, failure);
            return false;
        }
        const std::vector<std::string> ours{"key", "type", "value"};
        if (columns.size() > ours.size() && std::equal(ours.begin(), ours.end(), columns.begin())) {
            // A later version added a column; the first three still mean what they meant.
            if (readOnly) return true;
            *failure = {false, fmt::format("{} columns in the prefs table", columns.size()), false,
                        true};
            return false;
        }
        if (columns != ours) {
            *failure = {true, "the prefs table has the wrong columns"};
            return false;
        }
        return true;
    }

    bool Load(const std::string& path, MemoryPrefs& cache, OpenFailure* failure) {
        int skipped = 0;
        int rc = Each(kSelectAll, [&](sqlite3_stmt* stmt) {
            if (!LoadRow(stmt, cache)) ++skipped;
        });
        if (rc != SQLITE_OK) {
            Fail(rc, failure);
            return false;
        }
        if (skipped > 0)
            Log::Alert(LogLevel::Warning, fmt::format("Prefs: ignored {} unreadable entr{} in {}",
                                                      skipped, skipped == 1 ? "y" : "ies", path));
        return true;
    }

    // Takes one row into cache when its value has the storage class its type promises.
    static bool LoadRow(sqlite3_stmt* stmt, MemoryPrefs& cache) {
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) return false;
        std::string key = ColumnText(stmt, 0);
        int storage = sqlite3_column_type(stmt, 2);
        switch (sqlite3_column_int(stmt, 1)) {
            case kTypeInt: {
                // A whole number written as text by a hand or a tool ('7') is still 7.
                if (storage == SQLITE_TEXT) {
                    std::optional<int> v = PrefsText::ParseNumber<int>(ColumnText(stmt, 2));
                    if (v) cache.SetInt(key, *v);
                    return v.has_value();
                }
                if (storage != SQLITE_INTEGER) return false;
                sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
                if (v < INT_MIN || v > INT_MAX) return false;
                cache.SetInt(key, static_cast<int>(v));
                return true;
            }
            case kTypeFloat: {
                double v = 0.0;
                if (storage == SQLITE_TEXT) {
                    std::optional<double> parsed =
                        PrefsText::ParseNumber<double>(ColumnText(stmt, 2));
                    if (!parsed) return false;
                    v = *parsed;
                } else if (storage == SQLITE_FLOAT) {
                    v = sqlite3_column_double(stmt, 2);
                } else {
                    return false;
                }
                if (std::isnan(v) || (std::isfinite(v) && std::fabs(v) > FLT_MAX)) return false;
                cache.SetFloat(key, static_cast<float>(v));
                return true;
            }
            case kTypeString:
                if (storage != SQLITE_TEXT) return false;
                cache.SetString(key, ColumnText(stmt, 2));
                return true;
            default:
                return false;
        }
    }

    // Steps a prepared statement to completion and readies it for the next call.
    bool Run(sqlite3_stmt* stmt) {
        lastCode = sqlite3_step(stmt);
        lastError = lastCode == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
        // A lock taken after the open: the first write waits for it, later ones fail at once
        // (the session keeps their values) until a write gets through again.
        const bool busy = (lastCode & 0xff) == SQLITE_BUSY;
        if (busy != failingFast) sqlite3_busy_timeout(db, busy ? 0 : kBusyTimeoutMs);
        failingFast = busy;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return lastCode == SQLITE_DONE;
    }

    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    std::string lastError;
    int lastCode = SQLITE_DONE;
    bool failingFast = false;
};

// --- opening -----------------------------------------------------------------------------

SqlitePrefs::SqlitePrefs(std::string path) : path(std::move(path)) {}
namespace {
// Holds "<path>.lock" for as long as the store is open. Another running copy of the game on
// the same data folder finds it taken at once, rather than waiting on SQLite's locks. False
// only when the lock is taken; a place where no lock file can be made is left to SQLite.
bool TakeLock(const std::string& path, int* fd) {
    *fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (*fd < 0) return true;
    if (::flock(*fd, LOCK_EX | LOCK_NB) == 0) return true;
    const bool taken = errno == EWOULDBLOCK;
    ::close(*fd);
    *fd = -1;
    return !taken;
}
}  // namespace

bool SqlitePrefs::IsReadOnlyPlace(const std::string& path) {
    return ::IsReadOnlyPlace(path);
}

SqlitePrefs::~SqlitePrefs() {
    connection.reset();
    if (lockFd >= 0) ::close(lockFd);
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::Open(const std::string& path) {
    auto prefs = std::unique_ptr<SqlitePrefs>(new SqlitePrefs(path));
    const std::string memoryOnly = "settings and progress will not be saved this session";
    if (path.empty()) {
        Log::Alert(LogLevel::Error, fmt::format("Prefs: no file path given; {}", memoryOnly));
        return prefs;
    }

    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        Log::Alert(LogLevel::Error, fmt::format("Prefs: cannot create folder {} for {}: {}; {}",
                                                parent.string(), path, ec.message(), memoryOnly));
        return prefs;
    }

    const SaveLeftovers before(path);
    if (!IsReadOnlyPlace(path) && !TakeLock(path, &prefs->lockFd)) {
        prefs->LoadReadOnly("is in use by another copy of the game", true, kBusyTimeoutMs);
        return prefs;
    }
    OpenFailure failure{false, ""};
    std::unique_ptr<Connection> connection;
    if (!IsReadOnlyPlace(path)) connection = Connection::Connect(path, prefs->cache, &failure);
    // A read-only session needs no lock of its own and leaves the folder as it found it.
    const auto giveUpWriting = [&] {
        prefs->cache.DeleteAll();
        if (prefs->lockFd >= 0) ::close(prefs->lockFd);
        prefs->lockFd = -1;
        before.RemoveNew();
    };
    if (!connection && (failure.readOnly || IsReadOnlyPlace(path))) {
        giveUpWriting();
        prefs->LoadReadOnly("is read-only", false, kBusyTimeoutMs);
        return prefs;
    }
    if (!connection && failure.locked) {
        giveUpWriting();
        // The one wait is spent: reading it must not wait again.
        prefs->LoadReadOnly("is locked by another program", true, 0);
        return prefs;
    }
    if (!connection && !failure.damaged && !failure.newer && SaveLeftovers::Exists(path) &&
        fs::file_size(path, ec) > 0) {
        // A full disk or a failing device: the save can often still be read, and it is the
        // player's progress.
        giveUpWriting();
        prefs->LoadReadOnly(fmt::format("cannot be written ({})", failure.reason), false,
                            kBusyTimeoutMs);
        return prefs;
    }
    if (!connection && failure.newer) {
        // Left exactly as it is: going back a version must not cost the newer one its save.
        prefs->cache.DeleteAll();
        prefs->LoadReadOnly(fmt::format("is from a newer version of the game ({})", failure.reason),
                            false, kBusyTimeoutMs);
        return prefs;
    }
    if (!connection && failure.damaged) {
        prefs->cache.DeleteAll();
        std::string moveError;
        std::optional<std::string> aside = MoveAside(path, &moveError);
        if (!aside) {
            Log::Alert(LogLevel::Error,
                       fmt::format("Prefs: {} is damaged ({}) and could not be moved aside: {}; {}",
                                   path, failure.reason, moveError, memoryOnly));
            return prefs;
        }
        Log::Alert(
            LogLevel::Error,
            fmt::format("Prefs: {} is damaged ({}); moved it to {} and started a fresh store", path,
                        failure.reason, *aside));
        connection = Connection::Connect(path, prefs->cache, &failure);
    }
    if (!connection) {
        giveUpWriting();
        Log::Alert(LogLevel::Error,
                   fmt::format("Prefs: cannot open {} ({}); {}", path, failure.reason, memoryOnly));
        return prefs;
    }
    prefs->connection = std::move(connection);
    return prefs;
}

// A read-only store is still the player's progress: show it, keep changes for this session
// only, and never touch the file (a damaged one is not moved aside either). `why` completes
// "Prefs: <path> ..." in the one line that says so.
void SqlitePrefs::LoadReadOnly(const std::string& why, bool inUse, int busyMs) {
    readOnly = true;
    if (!SaveLeftovers::Exists(path)) {
        Log::Alert(LogLevel::Warning,
                   fmt::format("Prefs: {} {}; changes will not be saved", path, why));
        return;
    }
    // Read as it stands, without locks or sidecar files, unless a log still holds values that
    // never reached the file (the game was killed, or another copy is writing to it); reading
    // those needs SQLite's own files.
    std::error_code ec;
    const auto walBytes = fs::file_size(path + "-wal", ec);
    const bool walPending = inUse || (!ec && walBytes > 0);
    OpenFailure failure{false, ""};
    auto reader = Connection::Connect(path, cache, &failure, true, !walPending, busyMs);
    if (!reader && walPending && !failure.damaged) {
        // Held exclusively: the file as it stands, without the log the holder may still have.
        cache.DeleteAll();
        reader = Connection::Connect(path, cache, &failure, true, true, 0);
    }
    if (!reader) {
        cache.DeleteAll();
        Log::Alert(LogLevel::Error,
                   fmt::format("Prefs: {} {} and cannot be read ({}); settings and "
                               "progress will not be saved this session",
                               path, why, failure.reason));
        return;
    }
    Log::Alert(LogLevel::Warning,
               fmt::format("Prefs: {} {}; your progress is shown, but changes will not "
                           "be saved",
                           path, why));
}

// --- reads and writes --------------------------------------------------------------------

int SqlitePrefs::GetInt(std::string_view key, int defaultValue) {
    return cache.GetInt(key, defaultValue);
}

float SqlitePrefs::GetFloat(std::string_view key, float defaultValue) {
    return cache.GetFloat(key, defaultValue);
}

std::string SqlitePrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return cache.GetString(key, defaultValue);
}

bool SqlitePrefs::HasKey(std::string_view key) {
    return cache.HasKey(key);
}

void SqlitePrefs::SetInt(std::string_view key, int value) {
    cache.SetInt(key, value);
    Write(key, [&] {
        return connection->Upsert(key, kTypeInt,
                                  [&](sqlite3_stmt* s, int i) { sqlite3_bind_int(s, i, value); });
    });
}

void SqlitePrefs::SetFloat(std::string_view key, float value) {
    cache.SetFloat(key, value);  // refuses NaN with the same error as the memory store
    if (std::isnan(value)) return;
    Write(key, [&] {
        return connection->Upsert(key, kTypeFloat, [&](sqlite3_stmt* s, int i) {
            sqlite3_bind_double(s, i, static_cast<double>(value));
        });
    });
}

void SqlitePrefs::SetString(std::string_view key, std::string_view value) {
    cache.SetString(key, value);
    Write(key, [&] {
        return connection->Upsert(key, kTypeString,
                                  [&](sqlite3_stmt* s, int i) { Connection::Bind(s, i, value); });
    });
}

void SqlitePrefs::DeleteKey(std::string_view key) {
    cache.DeleteKey(key);
    Write(key, [&] { return connection->Delete(key); });
}

void SqlitePrefs::DeleteAll() {
    cache.DeleteAll();
    Write("all keys", [&] { return connection->DeleteAll(); });
}

// The cache already holds the change; a store rebuilt after damage has it from there.
template <class Op>
void SqlitePrefs::Write(std::string_view what, Op op) {
    if (!connection) return;
    const bool ok = op();
    if (!ok && connection->LastWriteFoundDamage()) {
        RecoverFromDamage();
        return;
    }
    ReportWrite(ok, what);
}

// A write met damage the opening check cannot see (an index that disagrees with its table
// passes the quick check): every later save would fail the same way. The file goes aside
// with its log and the session's values, which were read before the damage showed, go into
// a fresh store, so nothing of this session or the last is lost.
bool SqlitePrefs::RecoverFromDamage() {
    const std::string reason = connection->LastError();
    connection.reset();
    const std::string memoryOnly = "settings and progress will not be saved this session";
    std::string moveError;
    std::optional<std::string> aside = MoveAside(path, &moveError);
    if (!aside) {
        Log::Alert(LogLevel::Error,
                   fmt::format("Prefs: {} is damaged ({}) and could not be moved aside: {}; {}",
                               path, reason, moveError, memoryOnly));
        return false;
    }
    MemoryPrefs none;
    OpenFailure failure{false, ""};
    connection = Connection::Connect(path, none, &failure);
    bool copied = connection != nullptr;
    for (const auto& entry : cache.Entries()) {
        if (!copied) break;
        const std::string& key = entry.first;
        const MemoryPrefs::Value& value = entry.second;
        if (const int* i = std::get_if<int>(&value))
            copied = connection->Upsert(
                key, kTypeInt, [&](sqlite3_stmt* st, int at) { sqlite3_bind_int(st, at, *i); });
        else if (const float* f = std::get_if<float>(&value))
            copied = connection->Upsert(key, kTypeFloat, [&](sqlite3_stmt* st, int at) {
                sqlite3_bind_double(st, at, static_cast<double>(*f));
            });
        else
            copied = connection->Upsert(key, kTypeString, [&](sqlite3_stmt* st, int at) {
                Connection::Bind(st, at, std::get<std::string>(value));
            });
    }
    if (!copied) {
        connection.reset();
        Log::Alert(LogLevel::Error,
                   fmt::format("Prefs: {} was damaged ({}); moved it to {} but cannot start a "
                               "fresh store; {}",
                               path, reason, *aside, memoryOnly));
        return false;
    }
    Log::Alert(LogLevel::Error,
               fmt::format("Prefs: {} was damaged ({}); moved it to {} and saved this session's "
                           "values in a fresh store",
                           path, reason, *aside));
    return true;
}

// The session keeps the new value either way; the player is told once per run of failures
// rather than on every Set while the disk stays full.
void SqlitePrefs::ReportWrite(bool ok, std::string_view what) {
    if (ok) {
        if (writeFailing) Log::Info(fmt::format("Prefs: saving to {} works again", path));
        writeFailing = false;
        return;
    }
    if (!writeFailing)
        Log::Alert(LogLevel::Error,
                   fmt::format("Prefs: could not save \"{}\" to {}: {}; the change lasts only "
                               "until the game quits",
                               what, path, connection->LastError()));
    writeFailing = true;
}
