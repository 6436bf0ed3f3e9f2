// The game session: what the app and the tests open once per run, and put back when it closes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/Content.h"
#include "engine/prefs/MemoryPrefs.h"
#include "game/core/GameProgress.h"
#include "game/core/GameSession.h"

namespace {
namespace fs = std::filesystem;

// Points the content root at another directory for one test. The destructor puts the earlier root
// back, even when a failed ASSERT returns from the test early.
struct RootAt {
    // previous is initialised before the constructor body runs, so it holds the old root by value
    // before SetRoot replaces it.
    explicit RootAt(const std::string& dir) : previous(Content::Root()) { Content::SetRoot(dir); }
    ~RootAt() { Content::SetRoot(previous); }
    std::string previous;
};

TEST(GameSession, OpensTheShippedTablesAndPutsTheSharedServicesBackWhenItCloses) {
    RootAt root(CARHOP_CONTENT_DIR);
    // The addresses are noted before the open, so the checks after the close can show that the
    // same objects are back and not merely equivalent ones.
    Prefs* before = &Prefs::Shared();
    Random* randomBefore = &Random::Shared();
    auto prefs = std::make_unique<MemoryPrefs>();
    // The raw pointer is taken now because the move below leaves prefs empty. It is only compared
    // as an address.
    Prefs* mine = prefs.get();
    std::string error;
    {
        // The session lives in this inner block. Leaving the block closes it, and the checks that
        // follow depend on that.
        auto session =
            GameSession::Open(std::move(prefs), std::make_unique<SeededRandom>(3), &error);
        ASSERT_NE(session, nullptr) << error;
        EXPECT_EQ(GameSession::Current(), session.get());
        EXPECT_EQ(&Prefs::Shared(), mine);
        EXPECT_NE(&Random::Shared(), randomBefore);
        EXPECT_EQ(session->content.allDishesData.size(), 6u);
        EXPECT_NE(session->sounds.Find(Sound::MainMenu), nullptr);
        // Saved progress reads the session's tables, not a copy.
        EXPECT_EQ(GameProgress::GetDishVariants(DishCode::Wap),
                  &session->content.allDishesData[1].myVarData);
    }
    EXPECT_EQ(GameSession::Current(), nullptr);
    EXPECT_EQ(&Prefs::Shared(), before);
    EXPECT_EQ(&Random::Shared(), randomBefore);
    EXPECT_EQ(GameProgress::GetDishData(DishCode::Don), nullptr) << "no session, no tables";
}

TEST(GameSession, BadContentOpensNothingAndSaysWhichFile) {
    const fs::path dir =
        fs::temp_directory_path() / ("carhop_session_" + std::to_string(::getpid()));
    // A leftover directory of the same name would make the copy fail, since fs::copy refuses to
    // overwrite existing files by default.
    fs::remove_all(dir);
    fs::copy(CARHOP_CONTENT_DIR, dir, fs::copy_options::recursive);
    // Opening the stream truncates the copied file. The temporary stream is destroyed at the end
    // of this statement, which flushes and closes the file before Open reads it.
    std::ofstream(dir / "SoundsData.json") << R"({ "AllSounds": [ { "sName": 99 } ] })";
    RootAt root(dir.string());
    Prefs* before = &Prefs::Shared();
    std::string error;
    auto session = GameSession::Open(std::make_unique<MemoryPrefs>(), nullptr, &error);
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(GameSession::Current(), nullptr);
    EXPECT_EQ(&Prefs::Shared(), before) << "the store is not installed for a failed open";
    EXPECT_NE(error.find("SoundsData.json: at /AllSounds/0/sName: expected one of MainMenu"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("found the number 99"), std::string::npos) << error;
    fs::remove_all(dir);
}
}  // namespace
