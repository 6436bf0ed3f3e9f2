// Every input that ever broke a loader is kept under tests/fixtures/fuzz/<target>/ and runs
// through its fuzz target here, with the rules the fuzzer checks; so do the shipped files the
// fuzzer starts from, which must pass those rules too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzTargets.h"
#include "engine/prefs/SqlitePrefs.h"

namespace fs = std::filesystem;

namespace {
// Binary mode keeps the bytes exactly as stored, with no newline translation. A file that cannot
// be opened gives an empty string, not an error.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Replay(fuzz::TargetFn run, const std::string& bytes, const std::string& label) {
    // A broken rule aborts the process; this line says which input it was.
    std::fprintf(stderr, "replaying %s\n", label.c_str());
    run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Sorted because directory_iterator promises no order, so each run replays in the same sequence. A
// missing directory sets ec and gives an empty list, so a target with no findings is passed over.
// Subdirectories are not searched.
std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzReplay : public ::testing::Test {
protected:
    void SetUp() override { fuzz::SetContentDir(CARHOP_CONTENT_DIR); }
};

TEST_F(FuzzReplay, EveryKeptFindingStaysFixed) {
    int replayed = 0;
    for (const fuzz::Target& t : fuzz::kTargets) {
        const fs::path dir = fs::path(CARHOP_FIXTURES_DIR) / "fuzz" / std::string(t.name);
        for (const fs::path& file : FilesIn(dir)) {
            Replay(t.run, Read(file), file.string());
            ++replayed;
        }
    }
    // FilesIn turns a wrong path into an empty list, so without this check the test would pass
    // having replayed nothing.
    EXPECT_GT(replayed, 0) << "the findings are under tests/fixtures/fuzz/<target>/";
}

TEST_F(FuzzReplay, TheShippedSeedsPassEveryRule) {
    const fs::path content = CARHOP_CONTENT_DIR;
    const auto levels = nlohmann::json::parse(Read(content / "levels.json"));
    for (const auto& level : levels["levels"])
        Replay(&fuzz::OrderString, level["OrderString"].get<std::string>(), "an order string");
    Replay(&fuzz::Levels, Read(content / "levels.json"), "levels.json");
    const char* dishes[] = {"donut", "wrap", "coffee", "bakery", "chiller", "pizza"};
    // The byte put before each file is the dish's index in the array, so donut goes in behind byte
    // 0 and pizza behind byte 5. The count constructor matters for donut: a zero byte written as a
    // literal would end the string and add nothing.
    for (int i = 0; i < 6; ++i)
        Replay(&fuzz::Dishes,
               std::string(1, static_cast<char>(i)) +
                   Read(content / "dishes" / (std::string(dishes[i]) + ".json")),
               dishes[i]);
    for (const fs::path& scene : FilesIn(content / "scenes"))
        Replay(&fuzz::Scene, Read(scene), scene.string());
    // As with the dishes, one leading byte tells the kinds apart: 1 for anim, 2 for timelines, 3
    // for SoundsData.json.
    for (const fs::path& controller : FilesIn(content / "anim"))
        Replay(&fuzz::Assets, "\x01" + Read(controller), controller.string());
    for (const fs::path& timeline : FilesIn(content / "timelines"))
        Replay(&fuzz::Assets, "\x02" + Read(timeline), timeline.string());
    Replay(&fuzz::Assets, "\x03" + Read(content / "SoundsData.json"), "SoundsData.json");

    // A prefs file as the game leaves it.
    const fs::path dir = fs::temp_directory_path() / "carhop-fuzz-replay-prefs";
    // A database left by an interrupted run would otherwise be opened again with its old contents.
    fs::remove_all(dir);
    {
        // The inner block ends prefs before the file is read back and its directory removed.
        auto prefs = SqlitePrefs::Open((dir / "prefs.sqlite").string());
        prefs->SetInt("HighestLevel", 4);
        prefs->SetString("PurchaseDishDon", "1,1,0");
    }
    Replay(&fuzz::PrefsFile, Read(dir / "prefs.sqlite"), "a prefs file");
    fs::remove_all(dir);
}
}  // namespace
