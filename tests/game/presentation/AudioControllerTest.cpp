/*
 * Checks how the audio controller turns saved levels and play requests into the state of audio
 * sources, and how the sounds table is loaded and validated. The controller tests run in a world
 * whose backend records its calls, so they can count real starts as well as read clip, volume and
 * loop from a source. The table tests need no controller: they load the shipped table, altered
 * copies of it, or a table built in memory. Content has one shared root, so a test that points it
 * elsewhere must set it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioSource.h"
#include "game/core/SharedPref.h"
#include "game/presentation/AudioController.h"
#include "support/GameWorld.h"

namespace {
// Gives each test a world with one running controller. A fatal check that fails in SetUp keeps the
// test body from running, so the tests use ac and its bgSource without checking for null.
struct AudioFixture : ::testing::Test {
    GameWorld g;
    AudioController* ac = nullptr;
    void SetUp() override {
        ASSERT_TRUE(g.loadError.empty()) << g.loadError;
        ac = g.w().CreateNode("Audio")->AddComponent<AudioController>();
        // One frame passes before the checks, so the tests meet a controller that has finished
        // starting.
        g.w().Step();
        ASSERT_EQ(AudioController::Instance, ac);
        ASSERT_NE(ac->bgSource, nullptr);
    }
    RecordingAudioBackend& rec() { return *g.audio(); }
};
}  // namespace

TEST_F(AudioFixture, StartsMenuMusicAtSavedLevels) {
    EXPECT_EQ(ac->soundLevel, 100);
    EXPECT_EQ(ac->musicLevel, 100);
    EXPECT_TRUE(ac->bgSource->isPlaying());
    EXPECT_EQ(ac->bgSource->clip(), "audio/music_menu.wav");
    EXPECT_TRUE(ac->bgSource->loop());
}

// Level 0 mutes the music but does not stop it. The clip still changes while silent, so raising
// the level later brings in the right music without another play request.
TEST_F(AudioFixture, MusicAtLevelZeroStillSwitchesThenBecomesAudible) {
    ac->SetMusicLevel(0);
    EXPECT_EQ(g.prefs().GetInt(SharedPref::MusicLevel, -1), 0);
    ac->PlayBgMusic(Sound::GamePlay);
    EXPECT_EQ(ac->bgSource->clip(), "audio/music_game.wav");
    EXPECT_TRUE(ac->bgSource->isPlaying());
    EXPECT_FLOAT_EQ(ac->bgSource->volume(), 0.0f);
    ac->SetMusicLevel(1);
    // At full level the source plays at the volume given for the clip in the table.
    EXPECT_FLOAT_EQ(ac->bgSource->volume(), ac->currentBgClip.voulme);
    EXPECT_EQ(ac->currentBgClip.sName, Sound::GamePlay);
}

TEST_F(AudioFixture, AskingForThePlayingMusicDoesNotRestartIt) {
    // Drops what start-up recorded, so that only a restart caused by the next call would be
    // counted.
    rec().ClearCalls();
    ac->PlayBgMusic(Sound::MainMenu);
    EXPECT_EQ(rec().Count("play"), 0);
}

TEST_F(AudioFixture, LevelSettersStoreOnlyZeroOrHundred) {
    struct Case {
        int given;
        int stored;
    };
    // The argument is an on/off switch, not a level: 1 stores 100 and the other values tried store
    // 0. Even 100 stores 0, so passing a saved level back into a setter would mute the game.
    for (Case c : {Case{1, 100}, Case{0, 0}, Case{2, 0}, Case{-1, 0}, Case{100, 0}}) {
        ac->SetMusicLevel(c.given);
        // The fallback of -7 is never a stored level, so a missing key cannot pass for a saved 0.
        EXPECT_EQ(g.prefs().GetInt(SharedPref::MusicLevel, -7), c.stored) << c.given;
        EXPECT_EQ(ac->musicLevel, c.stored);
        ac->SetSoundLevel(c.given);
        EXPECT_EQ(g.prefs().GetInt(SharedPref::SoundLevel, -7), c.stored) << c.given;
    }
}

// The level is applied when an effect starts. A source already playing is not revisited, while a
// new effect still gets its source, only at volume 0.
TEST_F(AudioFixture, SoundLevelZeroSilencesOnlyLaterEffects) {
    Node* a = g.w().CreateNode("A");
    Node* b = g.w().CreateNode("B");
    ac->PlaySfxSound(Sound::CoffeePouring, a);  // loops, keeps playing
    auto* srcA = a->GetComponent<AudioSource>();
    ASSERT_NE(srcA, nullptr);
    const float before = srcA->volume();
    EXPECT_GT(before, 0.0f);
    ac->SetSoundLevel(0);
    ac->PlaySfxSound(Sound::BtnClick, b);
    EXPECT_FLOAT_EQ(srcA->volume(), before) << "already playing keeps its volume";
    EXPECT_FLOAT_EQ(b->GetComponent<AudioSource>()->volume(), 0.0f);
}

TEST_F(AudioFixture, ClickRestartsButLoopingPourPlaysOn) {
    Node* btn = g.w().CreateNode("Btn");
    rec().ClearCalls();
    ac->PlaySfxSound(Sound::BtnClick, btn);
    ac->PlaySfxSound(Sound::BtnClick, btn);
    EXPECT_EQ(rec().Count("play clip=click"), 2) << "a second click restarts";

    Node* cup = g.w().CreateNode("Cup");
    ac->PlaySfxSound(Sound::CoffeePouring, cup);
    ac->PlaySfxSound(Sound::CoffeePouring, cup);
    EXPECT_EQ(rec().Count("play clip=pour"), 1) << "a looping effect already playing is left alone";
    EXPECT_TRUE(cup->GetComponent<AudioSource>()->isPlaying());

    // Stopping also clears the clip, the loop flag and the volume, so nothing of the old effect
    // stays on the source.
    ac->StopPlaySfx(cup);
    auto* src = cup->GetComponent<AudioSource>();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(src->clip().empty());
    EXPECT_FALSE(src->loop());
    EXPECT_FLOAT_EQ(src->volume(), 0.0f);
    ac->StopPlaySfx(g.w().CreateNode("Silent"));  // no source: nothing happens
    EXPECT_EQ(g.w().CreateNode("X")->GetComponent<AudioSource>(), nullptr);
}

TEST_F(AudioFixture, SecondControllerRemovesItself) {
    Node* extra = g.w().CreateNode("Extra");
    // The node is gone after the next step, so its fate is read through a handle; the raw pointer
    // must not be used by then.
    Handle<Node> h = extra;
    extra->AddComponent<AudioController>();
    EXPECT_TRUE(g.w().log.Contains("Extra Referance"));
    g.w().Step();
    EXPECT_FALSE(h);
    EXPECT_EQ(AudioController::Instance, ac);
}

TEST_F(AudioFixture, SurvivesSceneLoads) {
    EXPECT_EQ(ac->node()->scene(), &g.w().engine.PersistentScene());
}

// Entries are looked up by enum value and their names compared with the name list at the same
// index, so the enum, the list and the table have to change together.
TEST(SoundsTable, ShippedTableHasOneClipPerSound) {
    GameWorld g;
    std::string error;
    auto t = SoundsData::Load(&error);
    ASSERT_TRUE(t) << error;
    for (int i = 0; i < SoundsNames::kCount; ++i) {
        const SoundsInfo* e = t->Find(static_cast<Sound>(i));
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->name, SoundsNames::kNames[static_cast<std::size_t>(i)]);
        EXPECT_FALSE(e->clip.empty()) << e->name;
    }
}

// Each case makes one change to the shipped text, writes it to a scratch root and expects loading
// to fail with a message that gives the place in the table. The first case also repeats a sound,
// yet the mismatch between name and sName is what gets reported; the duplicate message needs both
// fields changed, as in the last case.
TEST(SoundsTable, RefusesASecondEntryForASoundAndNamesOfNoSound) {
    GameWorld g;
    const std::string shipped = Content::Root();
    std::ifstream in(shipped + "/SoundsData.json");
    const std::string table((std::istreambuf_iterator<char>(in)), {});
    struct Case {
        const char* what;
        std::string from, to;  // the one change to the shipped table
        const char* says;
    };
    const Case cases[] = {
        {"two entries for one sound", R"("sName": "GamePlay")", R"("sName": "MainMenu")",
         "at /AllSounds/1/sName: the entry named 'GamePlay' is for the sound 'MainMenu'"},
        {"a name of no sound", R"("name": "BtnClick")", R"("name": "ButtonClick")",
         "at /AllSounds/2/name: no sound is named 'ButtonClick'"},
        {"a clip that is not there", R"("clip": "audio/click.wav")", R"("clip": "audio/clik.wav")",
         "at /AllSounds/2/clip: audio/clik.wav: "},
        {"a duplicate with its name", "\"GamePlay\",\n      \"sName\": \"GamePlay\"",
         "\"MainMenu\",\n      \"sName\": \"MainMenu\"",
         "at /AllSounds/1/sName: a second entry for the sound 'MainMenu' (the first is 0)"},
    };
    const auto dir = std::filesystem::temp_directory_path() / "carhop-sounds-table";
    // A run that stopped at a failed assertion in the loop leaves this directory behind, and
    // creating the link again would then throw.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The clips are looked up under the root as well, so the link lets the unchanged entries still
    // find theirs.
    std::filesystem::create_directory_symlink(std::filesystem::absolute(shipped + "/audio"),
                                              dir / "audio");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string changed = table;
        const auto at = changed.find(c.from);
        ASSERT_NE(at, std::string::npos) << "the shipped table changed its layout";
        changed.replace(at, c.from.size(), c.to);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded.
        std::ofstream(dir / "SoundsData.json") << changed;
        Content::SetRoot(dir.string());
        std::string error;
        EXPECT_FALSE(SoundsData::Load(&error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        Content::SetRoot(shipped);
    }
    // Removes the link itself and does not follow it, so the shipped audio stays.
    std::filesystem::remove_all(dir);
}

TEST(SoundsTable, ValidationRenumbersWhenTheLengthChanged) {
    SoundsData d;
    d.AllSounds.resize(3);
    d.AllSounds[2].sName = Sound::WinSound;
    d.last_length = 3;
    d.Validate();
    EXPECT_EQ(d.AllSounds[2].sName, Sound::WinSound) << "unchanged length: left alone";
    d.AllSounds.resize(4);
    // The size is now 4 against a remembered 3, so entries are renumbered by index: entry 2 loses
    // WinSound and becomes BtnClick.
    d.Validate();
    EXPECT_EQ(d.last_length, 4);
    EXPECT_EQ(d.AllSounds[2].sName, Sound::BtnClick);
    EXPECT_EQ(d.AllSounds[3].name, "CarComming");
}
