/*
 * Checks the preferences stores against two sets of expectations. The typed contract tests run the
 * same reads and writes on a memory store, a live SQLite store and a SQLite store that is closed
 * and reopened between writing and reading. The SQLite tests then put a file into a bad state
 * (damaged, locked, read-only, written by a newer version), open it, and check three things
 * together: what the session can read, what is on disk afterwards, and how many log lines were
 * written. Many of them clear the log after preparing the file, so that the counts cover just the
 * open under test. Two cases fork a child process, because a killed session and a second running
 * copy cannot be acted out inside one process.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/SqlitePrefs.h"

namespace fs = std::filesystem;

namespace {

// Owns a uniquely named folder for one test and deletes the whole tree when it goes. Copying is
// forbidden because two owners would both remove the same folder.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "carhop-prefs-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer it is given, so it needs writable memory, and
        // pattern holds the real folder name only after the call.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // Gives the owner full access to the top folder again before the removal, since deleting
        // entries needs write permission on their folder. Both calls take an error_code, so a file
        // system failure during teardown does not throw out of the destructor.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (root / name).string(); }
    const fs::path& Root() const { return root; }

    // Names in the folder that a damaged store was moved to.
    std::vector<std::string> CorruptNames() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root)) {
            std::string n = e.path().filename().string();
            // The match also takes a moved log file. With stamp 100 the list can be
            // "prefs.db.corrupt-100" and "prefs.db.corrupt-100-wal"; after sorting, the shorter
            // name comes first, so callers can take element 0 as the database itself.
            if (n.find(".corrupt-") != std::string::npos) names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path root;
};

// Returns the raw bytes without newline translation. A file that cannot be opened gives an empty
// string, so callers that must tell missing from empty check for existence separately.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content, so writing a second time to the same path leaves nothing of the
// first.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on the file directly, behind the store's back.
void RawExec(const std::string& path, const std::string& sql) {
    // Uses a connection of its own that is closed before returning, so each call reads the schema
    // from the file afresh. A failed open ends only this helper, because ASSERT returns from the
    // function it stands in; the calling test runs on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

// Gives the first column of the first row as text, so a count comes back as "0" and not as a
// number. A failed open, a bad statement and a result without rows all give an empty string. The
// selected column must not be NULL, because sqlite3_column_text returns a null pointer for it.
std::string RawQuery(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

// Compares floats by representation. With == the values 0.0f and -0.0f are equal, but their bits
// are 0x00000000 and 0x80000000, so a store that drops the sign is noticed.
std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// --- The contract every store keeps -----------------------------------------------------------

struct MemoryStore {
    // The three store types share this static shape, Open and Settle, which is all the typed
    // fixture needs. Settle does nothing here because a memory store has no file to be reopened
    // from.
    static std::unique_ptr<Prefs> Open(const TempDir&) { return std::make_unique<MemoryPrefs>(); }
    static void Settle(std::unique_ptr<Prefs>&, const TempDir&) {}
};

// Reads go to the same open store that did the writes, so this variant covers what a running
// session sees.
struct SqliteStore {
    static std::unique_ptr<Prefs> Open(const TempDir& dir) {
        return SqlitePrefs::Open(dir.File("prefs.db"));
    }
    static void Settle(std::unique_ptr<Prefs>&, const TempDir&) {}
};

// Every read happens on a store reopened from the file, so what holds live holds on disk.
struct SqliteReopenedStore {
    static std::unique_ptr<Prefs> Open(const TempDir& dir) { return SqliteStore::Open(dir); }
    static void Settle(std::unique_ptr<Prefs>& prefs, const TempDir& dir) {
        // The old store is destroyed before the new one opens. A plain assignment would open the
        // second while the first was still alive, and the reads would no longer prove that a
        // closed file holds the values.
        prefs.reset();
        prefs = Open(dir);
    }
};

// Gives the typed suites readable names in the test output instead of bare indexes. A new store
// type needs its own line here, or it is reported as SqliteReopened.
struct StoreNames {
    template <typename T>
    static std::string GetName(int) {
        if (std::is_same_v<T, MemoryStore>) return "Memory";
        if (std::is_same_v<T, SqliteStore>) return "Sqlite";
        return "SqliteReopened";
    }
};

// The member order matters. Members are destroyed in reverse, so the store closes first, while the
// log capture still listens and the folder still exists.
template <typename Store>
class PrefsContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefs = Store::Open(dir);
        ASSERT_EQ(log.ErrorCount(), 0);
    }
    // Call this between writing and reading. It may replace the store object, so a reference taken
    // from *prefs before the call must not be used after it; that is why the tests bind a second
    // reference afterwards.
    void Settle() { Store::Settle(prefs, dir); }

    TempDir dir;
    LogCapture log;
    std::unique_ptr<Prefs> prefs;
};

using Stores = ::testing::Types<MemoryStore, SqliteStore, SqliteReopenedStore>;
TYPED_TEST_SUITE(PrefsContractTest, Stores, StoreNames);

TYPED_TEST(PrefsContractTest, EachTypeRoundTripsExactly) {
    const std::vector<int> ints = {0, 1, -1, 42, INT_MAX, INT_MIN};
    const std::vector<float> floats = {0.0f,
                                       -0.0f,
                                       0.1f,
                                       3.14159274f,
                                       -2.5e-7f,
                                       FLT_MIN,
                                       std::numeric_limits<float>::denorm_min(),
                                       FLT_MAX,
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity()};
    // The string with the NUL is built with an explicit length of 10, three letters, the NUL and
    // six more, because a plain literal would end at the NUL. The last entry is 64 KiB long, and
    // the quote with SQL behind it must come back as ordinary text.
    const std::vector<std::string> strings = {"",
                                              "plain",
                                              "Größe – 寿司 🍔 ñ",
                                              std::string("nul\0inside", 10),
                                              "'; DROP TABLE prefs; --",
                                              std::string(64 * 1024, 'x')};
    auto& p = *this->prefs;
    for (std::size_t i = 0; i < ints.size(); ++i) p.SetInt("int" + std::to_string(i), ints[i]);
    for (std::size_t i = 0; i < floats.size(); ++i)
        p.SetFloat("float" + std::to_string(i), floats[i]);
    for (std::size_t i = 0; i < strings.size(); ++i)
        p.SetString("string" + std::to_string(i), strings[i]);
    this->Settle();

    auto& q = *this->prefs;
    // The default 12345 is not among the stored values, so a key that was lost cannot pass as a
    // correct read. The float loop uses the same number for the same reason.
    for (std::size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(q.GetInt("int" + std::to_string(i), 12345), ints[i]) << "int " << i;
    for (std::size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(Bits(q.GetFloat("float" + std::to_string(i), 12345.0f)), Bits(floats[i]))
            << "float " << i << " = " << floats[i];
    for (std::size_t i = 0; i < strings.size(); ++i) {
        std::string key = "string" + std::to_string(i);
        EXPECT_TRUE(q.HasKey(key)) << key;
        EXPECT_EQ(q.GetString(key, "fallback"), strings[i]) << key;
    }
    EXPECT_EQ(this->log.ErrorCount(), 0);
}

TYPED_TEST(PrefsContractTest, MissingKeysReadAsTheDefault) {
    // One stored key keeps the store from being empty, so the checks below show that an absent key
    // is told apart from a present one.
    this->prefs->SetInt("present", 9);
    this->Settle();
    auto& p = *this->prefs;
    EXPECT_FALSE(p.HasKey("absent"));
    EXPECT_EQ(p.GetInt("absent"), 0);
    EXPECT_EQ(p.GetFloat("absent"), 0.0f);
    EXPECT_EQ(p.GetString("absent"), "");
    EXPECT_EQ(p.GetInt("absent", -7), -7);
    EXPECT_EQ(p.GetFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(p.GetString("absent", "dflt"), "dflt");
    // Reading must not create the key.
    EXPECT_FALSE(p.HasKey("absent"));
    EXPECT_EQ(p.GetInt("present", -7), 9);
}

TYPED_TEST(PrefsContractTest, ValueReadAsAnotherTypeGivesTheDefault) {
    // Values a coercing store would turn into something other than the default. Text that is
    // a number is the one kindness (a hand-edited save): it reads as that number.
    auto& p = *this->prefs;
    p.SetInt("int", 5);
    p.SetFloat("float", 2.5f);
    p.SetString("numeric text", "12");
    p.SetString("empty text", "");
    p.SetInt("zero", 0);
    this->Settle();

    auto& q = *this->prefs;
    // A true flag means that this read does not fit the stored type and must return the default.
    // Reads with a false flag are checked one by one after the loop.
    struct Case {
        const char* key;
        bool readInt, readFloat, readString;  // which reads are a type mismatch
    };
    // The defaults are chosen so that a conversion would show. The integer 0 read as a float must
    // give 111.5, where a converting store would give 0.0; the empty text read as an integer must
    // give 111 and not 0. Numeric text has three false flags because it may be read all three
    // ways.
    for (const Case& c : {Case{"int", false, true, true}, Case{"float", true, false, true},
                          Case{"numeric text", false, false, false},
                          Case{"empty text", true, true, false}, Case{"zero", false, true, true}}) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(q.HasKey(c.key));
        if (c.readInt) {
            EXPECT_EQ(q.GetInt(c.key, 111), 111);
        }
        if (c.readFloat) {
            EXPECT_EQ(q.GetFloat(c.key, 111.5f), 111.5f);
        }
        if (c.readString) {
            EXPECT_EQ(q.GetString(c.key, "dflt"), "dflt");
        }
    }
    EXPECT_EQ(q.GetInt("int", 111), 5);
    EXPECT_EQ(q.GetFloat("float", 111.5f), 2.5f);
    EXPECT_EQ(q.GetString("numeric text", "dflt"), "12");
    EXPECT_EQ(q.GetInt("numeric text", 111), 12);
    EXPECT_EQ(q.GetFloat("numeric text", 111.5f), 12.0f);
    EXPECT_EQ(q.GetString("empty text", "dflt"), "");
    EXPECT_EQ(q.GetInt("zero", 111), 0);
}

TYPED_TEST(PrefsContractTest, OverwriteWithAnotherTypeReplacesTheValue) {
    // A key holds one value of one type. After the integer 1 is replaced by "text", the integer
    // read must give the default -1 and not the earlier 1, so no value of the former type may
    // linger under the key.
    this->prefs->SetInt("k", 1);
    this->prefs->SetString("k", "text");
    this->Settle();
    EXPECT_EQ(this->prefs->GetString("k", "dflt"), "text");
    EXPECT_EQ(this->prefs->GetInt("k", -1), -1);

    this->prefs->SetFloat("k", 1.5f);
    this->Settle();
    EXPECT_EQ(this->prefs->GetFloat("k", -1.0f), 1.5f);
    EXPECT_EQ(this->prefs->GetString("k", "dflt"), "dflt");

    this->prefs->SetInt("k", 3);
    this->prefs->SetInt("k", 4);
    this->Settle();
    EXPECT_EQ(this->prefs->GetInt("k", -1), 4);
    EXPECT_EQ(this->prefs->GetFloat("k", -1.0f), -1.0f);
}

TYPED_TEST(PrefsContractTest, HasKeyDeleteKeyAndDeleteAll) {
    auto& p = *this->prefs;
    p.SetInt("a", 1);
    p.SetFloat("b", 2.0f);
    p.SetString("c", "three");
    p.DeleteKey("b");
    // Deleting a key that was never set is allowed and must not log an error, which the count at
    // the end of the test confirms.
    p.DeleteKey("never set");
    this->Settle();

    EXPECT_TRUE(this->prefs->HasKey("a"));
    EXPECT_FALSE(this->prefs->HasKey("b"));
    EXPECT_EQ(this->prefs->GetFloat("b", -1.0f), -1.0f);
    EXPECT_TRUE(this->prefs->HasKey("c"));
    EXPECT_FALSE(this->prefs->HasKey("never set"));

    this->prefs->DeleteAll();
    this->Settle();
    for (const char* key : {"a", "b", "c"}) EXPECT_FALSE(this->prefs->HasKey(key)) << key;
    EXPECT_EQ(this->prefs->GetInt("a", -1), -1);

    // The store keeps working after being emptied.
    this->prefs->SetString("a", "again");
    this->Settle();
    EXPECT_EQ(this->prefs->GetString("a"), "again");
    EXPECT_EQ(this->log.ErrorCount(), 0);
}

TYPED_TEST(PrefsContractTest, KeysAreMatchedByExactBytes) {
    // The keys are near misses of each other: they differ by case, by a trailing space or by what
    // follows a NUL. The last few hold characters that mean something in SQL and must be treated
    // as plain bytes.
    const std::vector<std::string> keys = {"",     " ", "Key", "key", "a",   std::string("a\0b", 3),
                                           "寿司", "'", "%",   "?1",  "key "};
    for (std::size_t i = 0; i < keys.size(); ++i)
        this->prefs->SetInt(keys[i], static_cast<int>(100 + i));
    this->Settle();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(this->prefs->HasKey(keys[i])) << i;
        EXPECT_EQ(this->prefs->GetInt(keys[i], -1), static_cast<int>(100 + i)) << "key #" << i;
    }
    this->prefs->DeleteKey("");
    this->Settle();
    EXPECT_FALSE(this->prefs->HasKey(""));
    EXPECT_TRUE(this->prefs->HasKey(" "));
}

TYPED_TEST(PrefsContractTest, NaNIsRefusedAndTheOldValueKept) {
    this->prefs->SetFloat("volume", 0.75f);
    this->prefs->SetFloat("volume", std::nanf(""));
    this->prefs->SetFloat("fresh", std::nanf(""));
    // Both refused calls log an error, one for a key that has a value and one for a key that does
    // not. The first keeps its 0.75 and the second must not come into being.
    EXPECT_EQ(this->log.Count("NaN"), 2);
    EXPECT_EQ(this->log.ErrorCount(), 2);
    this->Settle();
    EXPECT_EQ(this->prefs->GetFloat("volume"), 0.75f);
    EXPECT_FALSE(this->prefs->HasKey("fresh"));
}

// --- SQLite file handling ---------------------------------------------------------------------

class SqlitePrefsTest : public ::testing::Test {
protected:
    TempDir dir;
    LogCapture log;
};

TEST_F(SqlitePrefsTest, CreatesFoldersAndCommitsEachSetBeforeReturning) {
    const std::string path = dir.File("save/profile/prefs.db");
    auto prefs = SqlitePrefs::Open(path);
    EXPECT_TRUE(prefs->IsPersistent());
    EXPECT_EQ(prefs->Path(), path);
    ASSERT_TRUE(fs::exists(path));
    // The journal mode is stored in the database file, so this separate connection sees the mode
    // the store chose. In write-ahead mode others can read while the store stays open, which the
    // checks below depend on.
    EXPECT_EQ(RawQuery(path, "PRAGMA journal_mode"), "wal");

    prefs->SetInt("coins", 40);
    prefs->SetString("name", "Zoë");
    // A second store on the same file, while the first is still open, sees every Set.
    auto other = SqlitePrefs::Open(path);
    EXPECT_EQ(other->GetInt("coins"), 40);
    EXPECT_EQ(other->GetString("name"), "Zoë");
    EXPECT_EQ(RawQuery(path, "SELECT value FROM prefs WHERE key = 'coins'"), "40");

    prefs->DeleteKey("coins");
    EXPECT_EQ(RawQuery(path, "SELECT count(*) FROM prefs WHERE key = 'coins'"), "0");
    EXPECT_EQ(log.ErrorCount(), 0);
}

TEST_F(SqlitePrefsTest, SetSurvivesTheProcessKilledRightAfterItReturns) {
    const std::string path = dir.File("prefs.db");
    // The temporary store is destroyed at the end of this statement, so no SQLite connection is
    // open when the process forks. A connection must not be carried across a fork.
    SqlitePrefs::Open(path)->SetInt("coins", 1);

    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto prefs = SqlitePrefs::Open(path);
        // The exit codes 3 and 4 appear in the status message below and tell a store that failed
        // to open from a kill that did not work.
        if (!prefs->IsPersistent()) _exit(3);
        prefs->SetInt("coins", 1234);
        prefs->SetFloat("volume", 0.25f);
        prefs->SetString("name", "Zoë");
        prefs->DeleteKey("gone");
        prefs->SetInt("coins", 1235);
        // SIGKILL cannot be caught, so no destructor runs and SQLite gets no chance to close the
        // file or fold the log into it. Whatever the parent finds was already written when each
        // call returned.
        kill(getpid(), SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "child did not die by SIGKILL, status " << status;
    // Killed before any checkpoint, so the values live only in the write-ahead log.
    EXPECT_TRUE(fs::exists(path + "-wal"));

    auto prefs = SqlitePrefs::Open(path);
    EXPECT_TRUE(prefs->IsPersistent());
    // The key was set to 1, then 1234, then 1235, so reading 1235 shows that the log is replayed
    // to its last commit and not just to some earlier one.
    EXPECT_EQ(prefs->GetInt("coins"), 1235);
    EXPECT_EQ(prefs->GetFloat("volume"), 0.25f);
    EXPECT_EQ(prefs->GetString("name"), "Zoë");
    EXPECT_EQ(log.ErrorCount(), 0);
    EXPECT_TRUE(dir.CorruptNames().empty());
}

// Builds a damaged file at path; returns the bytes expected to be kept aside.
using DamageMaker = void (*)(const TempDir& dir, const std::string& path);

// One way of damaging a file together with the words the log must give as the cause, so a case
// fails if the damage is noticed but blamed on something else.
struct DamageCase {
    const char* name;
    DamageMaker make;
    const char* reason;  // part of the log line
};

void GarbageBytes(const TempDir&, const std::string& path) {
    std::string bytes;
    // The fixed seed makes the bytes repeat from run to run, so a failure can be reproduced.
    std::srand(7);
    for (int i = 0; i < 8192; ++i) bytes.push_back(static_cast<char>(std::rand() & 0xff));
    WriteBytes(path, bytes);
    WriteBytes(path + "-wal", "stale log bytes that would be replayed into a fresh file");
}

void TruncatedStore(const TempDir&, const std::string& path) {
    {
        // The store lives in its own scope so that closing it moves the log into the main file
        // before the cut. The 300 values of 200 characters come to 60,000 bytes of text, enough to
        // spread over many pages.
        auto prefs = SqlitePrefs::Open(path);
        for (int i = 0; i < 300; ++i)
            prefs->SetString("level" + std::to_string(i), std::string(200, 'v'));
    }
    // A remaining log could supply pages that the cut takes away, and the file might then still
    // open as whole.
    ASSERT_FALSE(fs::exists(path + "-wal")) << "closing should have checkpointed the log";
    // The header at the start survives and still describes the full size, so the file is
    // recognised as a database whose pages are missing.
    fs::resize_file(path, fs::file_size(path) / 2);
}

void HeaderOnly(const TempDir& dir, const std::string& path) {
    TruncatedStore(dir, path);
    // SQLite's file header is 100 bytes long, so 60 bytes keep the identifying start but not a
    // complete header.
    fs::resize_file(path, 60);
}

// A sound SQLite file that belongs to something else. It is well formed, so only looking at what
// it contains can tell that it holds no preferences.
void ForeignDatabase(const TempDir&, const std::string& path) {
    RawExec(path,
            "CREATE TABLE scores(player TEXT, points INTEGER);"
            "INSERT INTO scores VALUES('someone', 10);");
}

// The table has the expected name, and the file carries an application id and a layout version, so
// the columns are what remains to tell it apart. The row for "coins" lets the test see whether old
// content leaks into the fresh store.
void WrongColumns(const TempDir&, const std::string& path) {
    RawExec(path,
            "CREATE TABLE prefs(name TEXT PRIMARY KEY, data BLOB);"
            "INSERT INTO prefs VALUES('coins', x'00');"
            "PRAGMA application_id = 1131571312; PRAGMA user_version = 1;");
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name. Without it the
// struct would be shown as raw bytes, pointers included.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedFileTest : public SqlitePrefsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, IsMovedAsideAndAFreshStoreStarts) {
    const std::string path = dir.File("prefs.db");
    GetParam().make(dir, path);
    const std::string original = ReadBytes(path);
    const std::string originalWal = fs::exists(path + "-wal") ? ReadBytes(path + "-wal") : "";
    ASSERT_FALSE(original.empty());
    // Some makers open a store themselves, so the log is cleared here and the later count of one
    // belongs to the open under test.
    log.Clear();

    // The file name carries a time in whole seconds. Taking the clock before and after the open
    // gives bounds that hold even when the second changes in between.
    const long long before = std::time(nullptr);
    auto prefs = SqlitePrefs::Open(path);
    const long long after = std::time(nullptr);

    ASSERT_TRUE(prefs->IsPersistent());
    std::vector<std::string> aside = dir.CorruptNames();
    ASSERT_FALSE(aside.empty());
    const std::string asideName = aside[0];
    std::smatch m;
    // The whole name has to match, digits to the end, so this also confirms that the first entry
    // is the database and not its log.
    ASSERT_TRUE(std::regex_match(asideName, m, std::regex(R"(prefs\.db\.corrupt-(\d+))")))
        << asideName;
    const long long stamp = std::stoll(m[1]);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    const std::string asidePath = dir.File(asideName);
    EXPECT_EQ(ReadBytes(asidePath), original) << "the damaged file must be kept as it was";
    // A leftover log must travel with its database under the new name. If it stayed beside the
    // fresh file, SQLite could take it for that file's own log.
    if (!originalWal.empty()) {
        EXPECT_EQ(ReadBytes(asidePath + "-wal"), originalWal);
        EXPECT_NE(ReadBytes(path + "-wal"), originalWal);
    }

    ASSERT_EQ(log.ErrorCount(), 1);
    const std::string& line = log.Lines().back().text;
    EXPECT_NE(line.find(path), std::string::npos) << line;
    EXPECT_NE(line.find(asidePath), std::string::npos) << line;
    EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;

    // Nothing of the old file leaks in, and the fresh file keeps what is set now.
    EXPECT_FALSE(prefs->HasKey("coins"));
    EXPECT_FALSE(prefs->HasKey("level0"));
    prefs->SetInt("coins", 77);
    prefs.reset();
    log.Clear();
    auto reopened = SqlitePrefs::Open(path);
    EXPECT_EQ(reopened->GetInt("coins"), 77);
    EXPECT_EQ(log.ErrorCount(), 0);
    // The number of moved files is unchanged, so the second open accepted the fresh file instead
    // of setting it aside as well.
    EXPECT_EQ(dir.CorruptNames().size(), aside.size());
}

// The third value of each case must occur in the log line. The last argument turns the case name
// into the test's name, so names may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    ::testing::Values(DamageCase{"GarbageBytes", GarbageBytes, "not a database"},
                      DamageCase{"TruncatedStore", TruncatedStore, "malformed"},
                      DamageCase{"HeaderOnly", HeaderOnly, "malformed"},
                      DamageCase{"ForeignDatabase", ForeignDatabase, "not a preferences file"},
                      DamageCase{"WrongColumns", WrongColumns, "wrong columns"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlitePrefsTest, DamageTwiceInOneSecondKeepsBothCopies) {
    const std::string path = dir.File("prefs.db");
    WriteBytes(path, std::string(4096, 'A'));
    // The store is opened only to trigger the move and closed at once, which frees the path for
    // the second damaged file.
    SqlitePrefs::Open(path).reset();
    WriteBytes(path, std::string(4096, 'B'));
    SqlitePrefs::Open(path).reset();
    std::vector<std::string> aside = dir.CorruptNames();
    ASSERT_EQ(aside.size(), 2u);
    // The stamps count whole seconds, so both moves can ask for the same name. Joining the two
    // contents makes the check independent of which copy got which name.
    std::string contents = ReadBytes(dir.File(aside[0])) + ReadBytes(dir.File(aside[1]));
    EXPECT_NE(contents.find(std::string(4096, 'A')), std::string::npos);
    EXPECT_NE(contents.find(std::string(4096, 'B')), std::string::npos);
}

TEST_F(SqlitePrefsTest, UnreadableEntriesAreSkippedAndTheRestLoads) {
    const std::string path = dir.File("prefs.db");
    SqlitePrefs::Open(path)->SetInt("good", 3);
    // The second column is the type: 0 for an integer, 1 for a float, 2 for text. Each of the nine
    // rows breaks one rule. For example 1099511627776 is 2 to the power of 40 and exceeds an int,
    // and 1e300 exceeds a float. The row without a key can exist because SQLite allows NULL in a
    // TEXT primary key.
    RawExec(path,
            "INSERT INTO prefs VALUES('text as int', 0, 'abc');"
            "INSERT INTO prefs VALUES('int as float', 1, 7);"
            "INSERT INTO prefs VALUES('too big', 0, 1099511627776);"
            "INSERT INTO prefs VALUES('blob as text', 2, x'41');"
            "INSERT INTO prefs VALUES('float too big', 1, 1e300);"
            "INSERT INTO prefs VALUES('unknown type', 7, 1);"
            "INSERT INTO prefs VALUES('no value', 2, NULL);"
            "INSERT INTO prefs VALUES(NULL, 0, 1);"
            "INSERT INTO prefs VALUES(x'6b', 0, 1);");
    log.Clear();
    auto prefs = SqlitePrefs::Open(path);
    EXPECT_TRUE(prefs->IsPersistent());
    EXPECT_EQ(prefs->GetInt("good"), 3);
    for (const char* key : {"text as int", "int as float", "too big", "blob as text",
                            "float too big", "unknown type"})
        EXPECT_FALSE(prefs->HasKey(key)) << key;
    // The nine bad rows are counted in one message, and the file is not treated as damaged: bad
    // entries cost only themselves.
    EXPECT_TRUE(log.Contains("ignored 9 unreadable entries"));
    EXPECT_TRUE(dir.CorruptNames().empty());
    // Setting one of them again replaces the bad row.
    prefs->SetInt("too big", 8);
    EXPECT_EQ(SqlitePrefs::Open(path)->GetInt("too big"), 8);
}

// A hand or a tool that edits the save writes numbers as text ('7'): read as the number
// they are, whichever type the row claims; other text is the default, said once.
TEST_F(SqlitePrefsTest, NumbersStoredAsTextAreReadAsThoseNumbers) {
    const std::string path = dir.File("prefs.db");
    SqlitePrefs::Open(path)->SetInt("good", 3);
    // The first four rows hold text that is entirely a number. The last three claim to be integers
    // but have a leading space, a hex prefix or trailing words. The row 'words' is valid text, so
    // it loads and only fails when it is read as a number.
    RawExec(path,
            "INSERT INTO prefs VALUES('HighestLevel', 0, '7');"
            "INSERT INTO prefs VALUES('negative', 0, '-12');"
            "INSERT INTO prefs VALUES('volume', 1, '0.25');"
            "INSERT INTO prefs VALUES('level as string', 2, '9');"
            "INSERT INTO prefs VALUES('words', 2, 'seven');"
            "INSERT INTO prefs VALUES('spaced', 0, ' 7');"
            "INSERT INTO prefs VALUES('hex', 0, '0x7');"
            "INSERT INTO prefs VALUES('trailing', 0, '7 levels');");
    log.Clear();
    auto prefs = SqlitePrefs::Open(path);
    ASSERT_TRUE(prefs->IsPersistent());
    EXPECT_EQ(prefs->GetInt("HighestLevel", 1), 7);
    EXPECT_EQ(prefs->GetInt("negative"), -12);
    EXPECT_FLOAT_EQ(prefs->GetFloat("volume", 1.0f), 0.25f);
    EXPECT_EQ(prefs->GetInt("level as string", 1), 9);
    EXPECT_EQ(prefs->GetString("level as string"), "9") << "still the text it was";
    for (const char* key : {"spaced", "hex", "trailing"})
        EXPECT_FALSE(prefs->HasKey(key)) << key << " is no whole number";
    // Only the three malformed integers count here. The row 'words' is not among them, and its
    // complaint comes later, at the first integer read.
    EXPECT_TRUE(log.Contains("ignored 3 unreadable entries"));

    log.Clear();
    EXPECT_EQ(prefs->GetInt("words", 1), 1);
    EXPECT_EQ(prefs->GetInt("words", 1), 1);
    EXPECT_EQ(log.Count("\"words\" holds 'seven', not a whole number; using 1"), 1)
        << "one line, however often it is read";
}

// Another program (a tool with a transaction open) holds the save's lock. Waiting on it at
// every Set would stall the game; the save is read and the session says it will not save.
struct LockCase {
    // One way for another connection to hold the file while the store under test opens it.
    const char* name;
    const char* holdSql;  // run on a second connection kept open through the test
};

class LockedSaveTest : public SqlitePrefsTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockedSaveTest, IsReadOnceAndNeverWaitedOnAgain) {
    const std::string path = dir.File("prefs.db");
    SqlitePrefs::Open(path)->SetInt("HighestLevel", 7);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(holder, GetParam().holdSql, nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);

    log.Clear();
    // The lock is already held when the store opens, unlike in the failed save test further down,
    // where it is taken afterwards. Here the store settles on reading only for the whole session.
    auto prefs = SqlitePrefs::Open(path);
    EXPECT_TRUE(prefs->IsReadOnly());
    EXPECT_EQ(prefs->GetInt("HighestLevel", 1), 7) << "the progress is shown";
    prefs->SetInt("HighestLevel", 8);
    EXPECT_EQ(prefs->GetInt("HighestLevel"), 8) << "the session goes on";
    EXPECT_EQ(log.Count("is locked by another program"), 1);
    // This counts lines of every level, so a warning or a note for the refused write would fail it
    // too.
    EXPECT_EQ(log.Lines().size(), 1u) << "one line, no complaint per write";
    prefs.reset();
    sqlite3_close(holder);
    // A side file may be absent or may have content; what must not remain is one of zero length.
    for (const char* side : {"-wal", "-shm"})
        EXPECT_FALSE(fs::exists(path + side) && fs::file_size(path + side) == 0)
            << "an empty " << side << " left beside the save";
    EXPECT_EQ(SqlitePrefs::Open(path)->GetInt("HighestLevel"), 7) << "nothing was written";
}

// BEGIN IMMEDIATE takes the write lock but still lets others read in write-ahead mode. The
// exclusive mode keeps other connections from reading as well, and even then the stored 7 has to
// be shown.
INSTANTIATE_TEST_SUITE_P(
    Holds, LockedSaveTest,
    ::testing::Values(LockCase{"WriteLock", "BEGIN IMMEDIATE;"},
                      LockCase{"Exclusive", "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// A place where no store can be kept, together with the function that prepares it. The prepare
// functions are captureless lambdas, which convert to this plain function pointer.
struct UnusableCase {
    const char* name;
    // Returns the path to open after preparing the place.
    std::string (*prepare)(const TempDir& dir);
    bool needsNonRoot;  // permissions do not stop root
};

void PrintTo(const UnusableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnusablePlaceTest : public SqlitePrefsTest,
                          public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusablePlaceTest, FallsBackToMemoryWithAnError) {
    if (GetParam().needsNonRoot && geteuid() == 0) GTEST_SKIP() << "root ignores permissions";
    const std::string path = GetParam().prepare(dir);
    const std::string before = fs::is_regular_file(path) ? ReadBytes(path) : "";

    auto prefs = SqlitePrefs::Open(path);
    ASSERT_NE(prefs, nullptr);
    EXPECT_FALSE(prefs->IsPersistent());
    // One error is expected from the open. The same count is checked again after several writes,
    // so the memory fallback must not complain about each of them.
    ASSERT_EQ(log.ErrorCount(), 1);
    EXPECT_NE(log.Lines().back().text.find(path), std::string::npos) << log.Lines().back().text;
    EXPECT_TRUE(log.Contains("will not be saved"));

    // Still a working store for this session.
    prefs->SetInt("coins", 5);
    prefs->SetString("name", "x");
    EXPECT_EQ(prefs->GetInt("coins"), 5);
    EXPECT_EQ(prefs->GetFloat("coins", -1.0f), -1.0f);
    EXPECT_EQ(prefs->GetString("name"), "x");
    prefs->DeleteAll();
    EXPECT_FALSE(prefs->HasKey("coins"));
    EXPECT_EQ(log.ErrorCount(), 1);

    // A healthy file in the way is neither moved nor changed.
    EXPECT_TRUE(dir.CorruptNames().empty());
    if (!before.empty()) {
        EXPECT_EQ(ReadBytes(path), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, UnusablePlaceTest,
    ::testing::Values(UnusableCase{"ParentIsAFile",
                                   [](const TempDir& d) {
                                       // The path needs a folder named "blocker" where a regular
                                       // file already stands, so its parent folders cannot be
                                       // created.
                                       WriteBytes(d.File("blocker"), "a file, not a folder");
                                       return d.File("blocker/save/prefs.db");
                                   },
                                   false},
                      UnusableCase{"PathIsAFolder",
                                   [](const TempDir& d) {
                                       // The database path itself is a folder, and it is not
                                       // empty, so it cannot simply be replaced by a file.
                                       fs::create_directories(d.File("prefs.db/inside"));
                                       return d.File("prefs.db");
                                   },
                                   false},
                      UnusableCase{"ReadOnlyFolder",
                                   [](const TempDir& d) {
                                       fs::create_directories(d.File("locked"));
                                       // Read and execute let the owner list and enter the folder
                                       // but not create files in it. Root is not held back by
                                       // this, hence the flag that skips the case.
                                       fs::permissions(d.File("locked"), fs::perms::owner_read |
                                                                             fs::perms::owner_exec);
                                       return d.File("locked/prefs.db");
                                   },
                                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// Names of everything in a folder, to see that a read-only store leaves nothing behind.
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to make two listings
    // comparable with ==.
    std::sort(names.begin(), names.end());
    return names;
}

// Says what is write-protected and in which state the last session left the file. The pending log
// case matters because the newest value is then not in the main file at all.
struct ReadOnlyCase {
    const char* name;
    bool lockFolder;     // the folder loses its write bits (else the file does)
    bool killedWithWal;  // the last session died with values still in the log
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadOnlySaveTest : public SqlitePrefsTest,
                         public ::testing::WithParamInterface<ReadOnlyCase> {};

// A player who made the save read-only still sees their progress; nothing is written over it.
// The write bits decide, so this holds when the tests run as root too.
TEST_P(ReadOnlySaveTest, IsReadShownAndNeverWritten) {
    const ReadOnlyCase& c = GetParam();
    fs::create_directories(dir.File("save"));
    const std::string path = dir.File("save/prefs.db");
    {
        // The scope closes the store before any fork and before the permissions change, so both
        // values are in the main file by then.
        auto prefs = SqlitePrefs::Open(path);
        prefs->SetInt("HighestLevel", 10);
        prefs->SetString("name", "Zoë");
    }
    if (c.killedWithWal) {
        // A child writes one more value and dies before SQLite can fold the log into the file.
        pid_t child = fork();
        if (child == 0) {
            auto prefs = SqlitePrefs::Open(path);
            prefs->SetInt("coins", 345);
            _exit(0);  // no destructors: the -wal and -shm files stay
        }
        int status = 0;
        waitpid(child, &status, 0);
        // Confirms that the child really left its value in the log. With an empty log the case
        // would no longer test reading a pending one.
        ASSERT_GT(fs::file_size(path + "-wal"), 0u);
    }
    // The permissions are replaced and not added to, so the write bits go. In the folder case the
    // file itself stays writable, but nothing can be created beside it.
    if (c.lockFolder)
        fs::permissions(dir.File("save"), fs::perms::owner_read | fs::perms::owner_exec);
    else
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    // The snapshot is taken after the setup and before the open, so the comparisons at the end
    // cover just what the read-only store does.
    const std::string before = ReadBytes(path);
    const std::vector<std::string> files = Listing(dir.File("save"));
    log.Clear();

    auto prefs = SqlitePrefs::Open(path);
    EXPECT_TRUE(prefs->IsReadOnly());
    EXPECT_FALSE(prefs->IsPersistent());
    EXPECT_EQ(prefs->GetInt("HighestLevel"), 10);
    EXPECT_EQ(prefs->GetString("name"), "Zoë");
    if (c.killedWithWal) {
        EXPECT_EQ(prefs->GetInt("coins"), 345);
    }
    // The one line has to be a warning with its alert flag set, not an error: a protected save is
    // a state to tell the player about, not a failure.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Lines()[0].alert);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.Lines()[0].text.find(path), std::string::npos);
    EXPECT_NE(log.Lines()[0].text.find("changes will not be saved"), std::string::npos);

    // The session keeps changes; the disk does not see them and nothing says so again.
    prefs->SetInt("HighestLevel", 11);
    prefs->DeleteKey("name");
    EXPECT_EQ(prefs->GetInt("HighestLevel"), 11);
    prefs.reset();
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(ReadBytes(path), before);
    // Comparing the names as well as the bytes catches a side file that was created and left
    // behind, or a pending log that was removed.
    EXPECT_EQ(Listing(dir.File("save")), files);
    EXPECT_TRUE(dir.CorruptNames().empty());
    EXPECT_EQ(SqlitePrefs::Open(path)->GetInt("HighestLevel"), 10);
}

INSTANTIATE_TEST_SUITE_P(Places, ReadOnlySaveTest,
                         ::testing::Values(ReadOnlyCase{"ReadOnlyFile", false, false},
                                           ReadOnlyCase{"ReadOnlyFolder", true, false},
                                           ReadOnlyCase{"ReadOnlyFileWithPendingLog", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlitePrefsTest, EmptyPathFallsBackToMemory) {
    auto prefs = SqlitePrefs::Open("");
    EXPECT_FALSE(prefs->IsPersistent());
    EXPECT_EQ(log.ErrorCount(), 1);
    prefs->SetInt("k", 2);
    EXPECT_EQ(prefs->GetInt("k"), 2);
}

TEST_F(SqlitePrefsTest, FailedSaveIsReportedOnceAndTheSessionKeepsTheValue) {
    const std::string path = dir.File("prefs.db");
    auto prefs = SqlitePrefs::Open(path);
    prefs->SetInt("coins", 1);

    // Another connection holds the write lock past the store's busy wait.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    // The lock is taken while the store is already open and has saved once, so this is a failure
    // in mid-session. The store stays in use and keeps trying to write.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    prefs->SetInt("coins", 2);
    prefs->SetString("name", "blocked");
    // Two saves failed but only one error is logged, naming the first key, "coins". Both values
    // can still be read from the session.
    EXPECT_EQ(log.ErrorCount(), 1);
    EXPECT_TRUE(log.Contains("could not save \"coins\""));
    EXPECT_EQ(prefs->GetInt("coins"), 2);
    EXPECT_EQ(prefs->GetString("name"), "blocked");
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    prefs->SetInt("coins", 3);
    // The first save that succeeds after the failures announces the recovery, and the unchanged
    // error count shows that this message is not an error.
    EXPECT_TRUE(log.Contains("works again"));
    EXPECT_EQ(log.ErrorCount(), 1);
    EXPECT_EQ(SqlitePrefs::Open(path)->GetInt("coins"), 3);
}

// The index and the table disagree: the opening (quick) check passes, and every save of a
// key whose index entry points nowhere fails as "malformed". Made behind the open store's
// back by hiding the index from the schema while a row goes.
void BreakIndexBehindTheStore(const std::string& path, const std::string& key) {
    // Three separate connections are needed because a connection works from the schema it has
    // loaded. The first drops the index from the schema and declares the table without its primary
    // key, so the next connection knows of no index to maintain.
    RawExec(path,
            "PRAGMA writable_schema = ON;"
            "CREATE TEMP TABLE keep AS SELECT * FROM sqlite_master "
            "  WHERE name = 'sqlite_autoindex_prefs_1';"
            "DELETE FROM sqlite_master WHERE name = 'sqlite_autoindex_prefs_1';"
            "UPDATE sqlite_master SET sql = 'CREATE TABLE prefs (key TEXT, type INTEGER, value)' "
            "  WHERE name = 'prefs';");
    // With the index hidden, only the table row goes and the index entry stays behind, pointing to
    // nothing. The key is pasted into the SQL as it is, so it must not contain a quote.
    RawExec(path, "DELETE FROM prefs WHERE key = '" + key + "';");
    // Restores the primary key and the index row. The index's root page is worked out as the page
    // after the table's, for example 3 when the table starts at page 2.
    RawExec(path,
            "PRAGMA writable_schema = ON;"
            "UPDATE sqlite_master SET sql = "
            "  'CREATE TABLE prefs (key TEXT PRIMARY KEY, type INTEGER, value)' "
            "  WHERE name = 'prefs';"
            "INSERT INTO sqlite_master VALUES ('index', 'sqlite_autoindex_prefs_1', 'prefs', "
            "  (SELECT rootpage FROM sqlite_master WHERE name = 'prefs') + 1, NULL);");
}

TEST_F(SqlitePrefsTest, DamageFoundByASaveMovesTheFileAsideAndKeepsEveryValue) {
    const std::string path = dir.File("prefs.db");
    auto prefs = SqlitePrefs::Open(path);
    prefs->SetInt("level", 7);
    prefs->SetString("name", "Ada");
    prefs->SetFloat("volume", 0.5f);
    // Checks the page assumption that the helper makes before it runs. If SQLite placed the index
    // elsewhere, the helper would point the schema at a wrong page and cause a different kind of
    // damage.
    ASSERT_EQ(RawQuery(path,
                       "SELECT rootpage FROM sqlite_master WHERE name = "
                       "'sqlite_autoindex_prefs_1'"),
              std::to_string(std::stoi(RawQuery(path,
                                                "SELECT rootpage FROM sqlite_master "
                                                "WHERE name = 'prefs'")) +
                             1))
        << "the fixture assumes the index follows the table";
    BreakIndexBehindTheStore(path, "level");
    // quick_check does not compare index entries with table rows, so this mismatch passes it. The
    // full integrity_check at the end does compare them.
    ASSERT_EQ(RawQuery(path, "PRAGMA quick_check"), "ok") << "the opening check cannot see it";
    log.Clear();

    // This save looks up the key through the index and meets the entry without a row. The open
    // store must recover within this call, since the very next save is expected to work.
    prefs->SetInt("level", 8);
    ASSERT_EQ(log.ErrorCount(), 1);
    const std::string line = log.Lines().back().text;
    EXPECT_NE(line.find("malformed"), std::string::npos) << line;
    EXPECT_NE(line.find("moved it to"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const std::vector<std::string> aside = dir.CorruptNames();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(line.find(dir.File(aside[0])), std::string::npos) << line;
    EXPECT_TRUE(prefs->IsPersistent());

    // The next saves work, and every value (old and new) is in the fresh file.
    prefs->SetInt("coins", 3);
    EXPECT_EQ(log.ErrorCount(), 1);
    prefs.reset();
    auto reopened = SqlitePrefs::Open(path);
    // The 8 is the value whose save ran into the damage, so the write that failed must reach the
    // fresh file too, along with the values set earlier.
    EXPECT_EQ(reopened->GetInt("level"), 8);
    EXPECT_EQ(reopened->GetInt("coins"), 3);
    EXPECT_EQ(reopened->GetString("name"), "Ada");
    EXPECT_EQ(reopened->GetFloat("volume"), 0.5f);
    EXPECT_EQ(RawQuery(path, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(log.ErrorCount(), 1);
}

// A change that a later version might make to the file, and the words by which the log must name
// it.
struct NewerCase {
    const char* name;
    const char* sql;   // what the newer version did to the file
    const char* says;  // part of the one log line
};

class NewerFileTest : public SqlitePrefsTest, public ::testing::WithParamInterface<NewerCase> {};

TEST_P(NewerFileTest, IsReadAndLeftUntouched) {
    const std::string path = dir.File("prefs.db");
    {
        auto prefs = SqlitePrefs::Open(path);
        prefs->SetInt("level", 12);
        prefs->SetString("name", "Ada");
    }
    RawExec(path, GetParam().sql);
    // Taken after the change, so the final comparison covers only what this version does to the
    // newer file.
    const std::string before = ReadBytes(path);
    log.Clear();

    auto prefs = SqlitePrefs::Open(path);
    EXPECT_TRUE(prefs->IsReadOnly());
    EXPECT_FALSE(prefs->IsPersistent());
    EXPECT_EQ(prefs->GetInt("level"), 12) << "the progress is there to play with";
    EXPECT_EQ(prefs->GetString("name"), "Ada");
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& line = log.Lines().back().text;
    EXPECT_NE(line.find("newer version"), std::string::npos) << line;
    EXPECT_NE(line.find(GetParam().says), std::string::npos) << line;
    EXPECT_NE(line.find("changes will not be saved"), std::string::npos) << line;

    prefs->SetInt("level", 13);
    EXPECT_EQ(prefs->GetInt("level"), 13) << "the session still plays on";
    prefs.reset();
    EXPECT_TRUE(dir.CorruptNames().empty());
    EXPECT_EQ(ReadBytes(path), before) << "the newer version finds its file as it left it";
}

// The damage case above uses layout version 1, so 2 counts as newer. The table has the columns
// key, type and value; one more makes the 4 that the message must mention.
INSTANTIATE_TEST_SUITE_P(
    Files, NewerFileTest,
    ::testing::Values(NewerCase{"HigherLayoutVersion", "PRAGMA user_version = 2;", "version 2"},
                      NewerCase{"ExtraColumn", "ALTER TABLE prefs ADD COLUMN updated INTEGER;",
                                "4 columns"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlitePrefsTest, ASecondRunningCopyIsToldAtOnceAndRunsReadOnly) {
    const std::string path = dir.File("prefs.db");
    auto first = SqlitePrefs::Open(path);
    first->SetInt("level", 4);

    // The second copy is another process, as it is for a player starting the game twice.
    int pipeFd[2];
    // The pipe carries the child's verdict, because a failed expectation in the child would not
    // reach the parent's test result.
    ASSERT_EQ(pipe(pipeFd), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LogCapture childLog;
        const auto start = std::chrono::steady_clock::now();
        auto second = SqlitePrefs::Open(path);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        second->SetInt("level", 99);
        // The limit of 500 ms shows that the second copy does not sit out a lock wait. Reading 99
        // shows that its own session goes on although nothing reaches the file.
        const bool ok = second->IsReadOnly() && second->GetInt("level") == 99 && ms < 500 &&
                        childLog.Contains("in use by another copy of the game") &&
                        childLog.Lines().size() == 1;
        const char result = ok ? 'y' : 'n';
        (void)!write(pipeFd[1], &result, 1);
        // Leaves without running destructors. The child inherited the parent's open store through
        // the fork, and closing it here could disturb the file that the parent still uses.
        _exit(0);
    }
    // The parent gives up its writing end so that read returns 0 if the child dies without
    // answering; otherwise it would wait forever.
    close(pipeFd[1]);
    char result = '?';
    ASSERT_EQ(read(pipeFd[0], &result, 1), 1);
    close(pipeFd[0]);
    int status = 0;
    // Waits until the child is gone before the first copy saves again, so the check below cannot
    // run alongside it.
    waitpid(child, &status, 0);
    EXPECT_EQ(result, 'y') << "the second copy reads the save, says why it will not write, and "
                              "does not wait for the first";

    first->SetInt("level", 5);
    EXPECT_EQ(log.ErrorCount(), 0) << "the first copy saves on";
    first.reset();
    // The file holds the first copy's last value, 5, and not the child's 99.
    EXPECT_EQ(SqlitePrefs::Open(path)->GetInt("level"), 5) << "the second copy wrote nothing";
}

// --- The shared store -------------------------------------------------------------------------

TEST(SharedPrefsTest, IsAMemoryStoreUntilReplacedAndResetsOnNull) {
    // Start from a known store whatever earlier tests left installed.
    std::unique_ptr<Prefs> original = Prefs::SetShared(nullptr);
    // Installing null puts a memory store in place, so Shared() can be dereferenced even when
    // nothing was chosen.
    EXPECT_NE(dynamic_cast<MemoryPrefs*>(&Prefs::Shared()), nullptr);
    Prefs::Shared().SetInt("from default", 1);

    auto custom = std::make_unique<MemoryPrefs>();
    Prefs* customPtr = custom.get();
    std::unique_ptr<Prefs> previous = Prefs::SetShared(std::move(custom));
    EXPECT_EQ(&Prefs::Shared(), customPtr);
    // SetShared hands the replaced store back to the caller with its values intact, so replacing a
    // store does not destroy it.
    EXPECT_EQ(previous->GetInt("from default"), 1);
    Prefs::Shared().SetInt("in custom", 2);

    std::unique_ptr<Prefs> returned = Prefs::SetShared(nullptr);
    EXPECT_EQ(returned.get(), customPtr);
    EXPECT_EQ(returned->GetInt("in custom"), 2);
    // The custom store is still alive in returned, so its address cannot have been reused and
    // comparing the pointers is meaningful.
    EXPECT_NE(&Prefs::Shared(), customPtr);
    EXPECT_NE(dynamic_cast<MemoryPrefs*>(&Prefs::Shared()), nullptr);
    EXPECT_FALSE(Prefs::Shared().HasKey("in custom"));
    // The store installed by null is a new one. The value set on the earlier default store does
    // not come back.
    EXPECT_FALSE(Prefs::Shared().HasKey("from default"));

    // Puts back whatever was installed before the test, so that later tests in the same process do
    // not depend on this one.
    Prefs::SetShared(std::move(original));
}

}  // namespace
