#include "FuzzTargets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/TimelineAsset.h"
#include "engine/content/Content.h"
#include "engine/content/Prefab.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/SqlitePrefs.h"
#include "engine/testing/TestWorld.h"
#include "game/core/ContentLoader.h"
#include "game/core/LevelData.h"
#include "game/presentation/SoundsData.h"

namespace fs = std::filesystem;

namespace {
std::string& contentDir() {
    static std::string dir = "content";
    return dir;
}

[[noreturn]] void Broken(const char* rule, const std::string& detail) {
    std::fprintf(stderr, "fuzz: %s: %s\n", rule, detail.c_str());
    std::abort();
}

// Content is refused with one line naming the file: never an empty or a multi-line message.
void CheckMessage(const std::string& error, const std::string& file) {
    if (error.empty()) Broken("a refused file gives a message", file);
    if (error.find('\n') != std::string::npos) Broken("the message is one line", error);
    if (error.find(file) == std::string::npos) Broken("the message names the file", error);
}

// A scratch folder of this process, emptied on every call.
const fs::path& Scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("carhop-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

void WriteFile(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A copy of the game tables of the shipped content, made once; a target overwrites one file.
const fs::path& TablesCopy() {
    static const fs::path dir = [] {
        fs::path d = Scratch() / "tables";
        fs::remove_all(d);
        fs::create_directories(d / "dishes");
        const fs::path from = contentDir();
        fs::copy_file(from / "levels.json", d / "levels.json");
        fs::copy_file(from / "balance.json", d / "balance.json");
        for (const auto& e : fs::directory_iterator(from / "dishes"))
            fs::copy_file(e.path(), d / "dishes" / e.path().filename());
        return d;
    }();
    return dir;
}

void Quiet() {
    static const bool once = [] {
        Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)once;
}

std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The content root for the call, the previous one back afterwards.
struct RootFor {
    std::string previous = Content::Root();
    explicit RootFor(const std::string& root) {
        if (root != previous) Content::SetRoot(root);
    }
    ~RootFor() {
        if (Content::Root() != previous) Content::SetRoot(previous);
    }
};
// The tables are checked against each other (a level names a dish's variants), so a changed
// dish may be refused through levels.json: the message names one of the tables' files.
void LoadTables(const fs::path& dir) {
    RootFor root(dir.string());
    LoadResult r = ContentLoader::Load();
    if (r.Ok()) return;
    const std::string& e = r.error;
    const bool named = e.starts_with(ContentLoader::kLevelsFile) ||
                       e.starts_with(ContentLoader::kBalanceFile) ||
                       e.starts_with(std::string(ContentLoader::kDishesDir) + "/");
    CheckMessage(e, named ? e.substr(0, e.find(':')) : std::string("a table's file"));
}
}  // namespace

namespace fuzz {
void SetContentDir(const char* dir) {
    contentDir() = dir;
}

void OrderString(const std::uint8_t* data, std::size_t size) {
    Quiet();
    const std::string order = Text(data, size);
    auto parsed = LevelData::ParseOrder(order);
    auto menu = LevelData::SetOrder(order);
    if (parsed.Ok() != menu.Ok()) Broken("SetOrder fails exactly when its parse does", order);
    (void)LevelData::ParseDecimal(order);
}

void Levels(const std::uint8_t* data, std::size_t size) {
    Quiet();
    const fs::path& dir = TablesCopy();
    WriteFile(dir / "levels.json", data, size);
    LoadTables(dir);
}

void Dishes(const std::uint8_t* data, std::size_t size) {
    Quiet();
    if (size == 0) return;
    static const char* names[] = {"donut", "wrap", "coffee", "bakery", "chiller", "pizza"};
    const std::string name = std::string(names[data[0] % 6]) + ".json";
    const fs::path& dir = TablesCopy();
    WriteFile(dir / "dishes" / name, data + 1, size - 1);
    LoadTables(dir);
    // Put the shipped table back for the next input.
    fs::copy_file(fs::path(contentDir()) / "dishes" / name, dir / "dishes" / name,
                  fs::copy_options::overwrite_existing);
}

void Scene(const std::uint8_t* data, std::size_t size) {
    Quiet();
    RootFor root(contentDir());
    static TestWorld* world = new TestWorld();  // one engine for the whole run
    const std::string file = "fuzz-scene.json";
    std::string error;
    auto doc = Content::ParseText(Text(data, size), file, &error);
    if (!doc) {
        CheckMessage(error, file);
        return;
    }
    ::Scene* scene = SceneLoader::BuildScene(world->engine, std::move(doc), file, &error, false);
    if (!scene) {
        CheckMessage(error, file);
        return;
    }
    // Copies of what was built: a copy rebuilds from the same description.
    std::size_t copied = 0;
    for (std::size_t i = 0; i < scene->Root()->childCount() && copied < 4; ++i) {
        Node* original = scene->Root()->GetChild(i);
        if (original->source && Instantiate(original, nullptr) == nullptr)
            Broken("a node that built copies", original->name);
        ++copied;
    }
    world->engine.UnloadScene(scene);
}

void Assets(const std::uint8_t* data, std::size_t size) {
    Quiet();
    if (size == 0) return;
    const int kind = data[0] % 4;
    const std::string text = Text(data + 1, size - 1);
    if (kind == 3) {
        // The sounds table is found by its name under the content root.
        const fs::path dir = Scratch() / "sounds";
        WriteFile(dir / "SoundsData.json", data + 1, size - 1);
        RootFor root(dir.string());
        std::string error;
        auto table = SoundsData::Load(&error);
        if (!table) {
            CheckMessage(error, "SoundsData.json");
            return;
        }
        // A table that loads has one entry for every sound, named after it.
        for (int i = 0; i < SoundsNames::kCount; ++i) {
            const SoundsInfo* e = table->Find(static_cast<Sound>(i));
            if (!e || e->name != SoundsNames::Name(static_cast<Sound>(i)))
                Broken("every sound has its entry", std::to_string(i));
        }
        return;
    }
    RootFor root(contentDir());
    static const char* files[] = {"fuzz.clip.json", "fuzz.controller.json", "fuzz.timeline.json"};
    const std::string file = files[kind];
    std::string error;
    auto doc = Content::ParseText(text, file, &error);
    bool ok = false;
    if (doc) {
        if (kind == 0) ok = AnimationClip::Parse(*doc, file, &error) != nullptr;
        if (kind == 1) ok = AnimatorController::Parse(*doc, file, &error) != nullptr;
        if (kind == 2) ok = TimelineAsset::Parse(*doc, file, &error) != nullptr;
    }
    if (!ok) CheckMessage(error, file);
}

void PrefsFile(const std::uint8_t* data, std::size_t size) {
    Quiet();
    const fs::path dir = Scratch() / "prefs";
    std::error_code ec;
    fs::remove_all(dir, ec);
    WriteFile(dir / "prefs.sqlite", data, size);
    {
        auto prefs = SqlitePrefs::Open((dir / "prefs.sqlite").string());
        // Reads of every type under keys the game uses, then one write of each kind.
        (void)prefs->GetInt("HighestLevel", 1);
        (void)prefs->GetFloat("HighestLevel", 1.0f);
        (void)prefs->GetString("PurchaseDishDon", "");
        prefs->SetInt("Coins", 250);
        prefs->SetString("PurchaseDishDon", "1,0,0");
        prefs->DeleteKey("GameInitialize");
        if (prefs->GetInt("Coins") != 250) Broken("the session keeps what it set", "Coins");
        if (prefs->IsPersistent() && prefs->IsReadOnly())
            Broken("a store is either written or read-only", dir.string());
    }
    fs::remove_all(dir, ec);
}
}  // namespace fuzz
