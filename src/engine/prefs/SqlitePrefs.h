// SqlitePrefs: the preference store the game keeps on disk, one SQLite file.
//
// Every Set is committed (WAL, synchronous=FULL) before it returns, so a value survives the
// process being killed right after. Reads come from a copy loaded at open and written through
// on every Set. A damaged file (found at open or by a failing write) is moved aside with its
// -wal/-shm and a fresh one started; a file that can be read but not written (or sits in a
// folder that cannot be written), a file from a newer version of the game and one another
// running copy holds ("<path>.lock"), one another program has locked and one on a full disk
// are read and left untouched (no -wal, -shm or lock file is left beside it), changes lasting
// for the session only; when no file can be used at all the store keeps values in memory
// only. Each case is said in one log line. Either way Open hands back a working store, so the game
// always starts. Use it from one thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/Prefs.h"

class SqlitePrefs final : public Prefs {
public:
    // Opens or creates the store at path, creating missing parent folders. Never null.
    static std::unique_ptr<SqlitePrefs> Open(const std::string& path);
    ~SqlitePrefs() override;
    // True when the save at path exists and the player (or the system) made it read-only: no
    // write bits on the file, or on the folder SQLite writes its log in.
    static bool IsReadOnlyPlace(const std::string& path);

    int GetInt(std::string_view key, int defaultValue = 0) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    // False when Open could not use the file and values last only as long as this object.
    bool IsPersistent() const { return connection != nullptr; }
    // True when the file was read but will not be written (read-only, a newer version's, or
    // another copy of the game is running).
    bool IsReadOnly() const { return readOnly; }
    const std::string& Path() const { return path; }

private:
    class Connection;

    explicit SqlitePrefs(std::string path);
    void ReportWrite(bool ok, std::string_view what);
    // why completes "Prefs: <path> ..."; inUse: another process may be writing the file.
    void LoadReadOnly(const std::string& why, bool inUse, int busyMs);
    template <class Op>
    void Write(std::string_view what, Op op);
    bool RecoverFromDamage();

    std::string path;
    std::unique_ptr<Connection> connection;
    MemoryPrefs cache;
    bool writeFailing = false;
    bool readOnly = false;
    int lockFd = -1;
};
