/*
 * Checks how an AudioSource drives the audio backend, by reading the texts a recording backend
 * keeps. A typical test makes a node with a source through Source(), calls Play, Stop or a setter,
 * steps the world, then compares the recorded texts, the source's voice id and isPlaying. The
 * clips are generated WAV files of known length, so a step can be placed clearly before or after a
 * clip's end. Content root and world belong to the fixture and are built anew for each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestWav.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Time.h"
#include "engine/testing/TestWorld.h"

namespace {

using testwav::TempContent;

class AudioSourceTest : public ::testing::Test {
protected:
    // The lengths matter: pour lasts 0.5 s and the tests choose their steps around that.
    // broken.wav can be opened but not parsed, which keeps that failure apart from a missing file.
    AudioSourceTest() {
        content.Wav("audio/click.wav", 0.05f);
        content.Wav("audio/pour.wav", 0.5f);
        content.Wav("audio/music.wav", 2.0f);
        content.File("audio/broken.wav", "this is not a sound");
    }

    AudioSource* Source(const std::string& name, const std::string& clip, bool loop = false) {
        Node* n = world.CreateNode(name);
        auto* s = n->AddComponent<AudioSource>();
        s->SetClip(clip);
        s->SetLoop(loop);
        return s;
    }
    // Asked from the current system on every call, because UseBackend can replace the backend in
    // the middle of a test and a kept reference would point at the old one.
    RecordingAudioBackend& rec() { return *AudioSystem::Current()->recording(); }
    std::vector<std::string> Texts() { return rec().Texts(); }
    bool Has(const std::string& text) {
        // Texts() returns by value, so one copy is held here; begin() and end() of two separate
        // calls would belong to different vectors.
        auto t = Texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }

    // Declared before world and so destroyed after it: the world is gone before the old root
    // returns and the files are deleted.
    TempContent content;
    TestWorld world;
};

TEST_F(AudioSourceTest, PlayRecordsClipLoopAndVolume) {
    AudioSource* s = Source("Button", "audio/click.wav");
    s->SetVolume(0.5f);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // The whole list is compared, which also fixes the order: the clip is loaded before its first
    // play, and the volume set beforehand travels with the play call.
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"load clip=click", "play clip=click loop=0 vol=0.5"}));

    AudioSource* m = Source("Music", "audio/music.wav", true);
    m->Play();
    EXPECT_TRUE(Has("play clip=music loop=1 vol=1"));
    EXPECT_NE(s->voice(), m->voice()) << "two sources overlap on voices of their own";
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, PlayRestartsAndStopEnds) {
    AudioSource* s = Source("Counter", "audio/pour.wav");
    s->Play();
    const int voice = s->voice();
    // 0.3 s into a 0.5 s clip, so the second Play meets a voice that is still sounding.
    world.StepSeconds(0.3f);
    s->Play();
    EXPECT_EQ(rec().Count("play clip=pour"), 2);
    EXPECT_EQ(s->voice(), voice) << "a restart reuses the source's voice";
    // The restart began the clip again: 0.3 s later it still plays (0.6 s after the first).
    world.StepSeconds(0.3f);
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Texts().back(), "stop clip=pour");
    // -1 is the voice id of a source that holds no voice.
    EXPECT_EQ(s->voice(), -1);
    s->Stop();  // stopping twice records nothing more
    EXPECT_EQ(rec().Count("stop"), 1);
}

TEST_F(AudioSourceTest, NonLoopingClipEndsAfterItsLengthInRealTime) {
    AudioSource* once = Source("Once", "audio/pour.wav");
    AudioSource* looped = Source("Looped", "audio/pour.wav", true);
    Time::timeScale = 0.0f;  // a frozen game does not freeze sounds
    once->Play();
    looped->Play();
    // 0.4 s is inside the 0.5 s clip and the next 0.2 s make 0.6 s, past its end. With timeScale
    // at 0 this only works if clip time ignores the scaled clock.
    world.StepSeconds(0.4f);
    EXPECT_TRUE(once->isPlaying());
    world.StepSeconds(0.2f);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(once->voice(), -1) << "an ended clip gives its voice back";
    world.StepSeconds(2.0f);
    EXPECT_TRUE(looped->isPlaying());
    // Only the looped source is left; the ended one no longer counts as voiced.
    EXPECT_EQ(AudioSystem::Current()->VoicedSourceCount(), 1u);
}

TEST_F(AudioSourceTest, FinishedVoiceIsSeenByTheSource) {
    AudioSource* s = Source("Music", "audio/music.wav", true);
    s->Play();
    // The voice ends on the backend's side, without Stop. isPlaying must show that at once, while
    // the id is checked for -1 after a step.
    rec().FinishVoice(s->voice());
    EXPECT_FALSE(s->isPlaying());
    world.Step();
    EXPECT_EQ(s->voice(), -1);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // Ends playback by clip name instead of voice id; even a looping source must then report that
    // it is not playing.
    rec().FinishClip("music");
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, VolumeAndMuteReachAPlayingVoice) {
    AudioSource* s = Source("Music", "audio/music.wav", true);
    s->Play();
    s->SetVolume(0.25f);
    EXPECT_EQ(Texts().back(), "volume clip=music vol=0.25");
    // Mute sends volume 0 to the voice but leaves the source's own volume alone, which is why
    // unmuting brings back 0.25.
    s->SetMute(true);
    EXPECT_EQ(Texts().back(), "volume clip=music vol=0");
    EXPECT_TRUE(s->isPlaying()) << "a muted source keeps playing";
    s->SetMute(false);
    EXPECT_FLOAT_EQ(rec().VoiceVolume(s->voice()), 0.25f);

    // Volumes are clamped to 0..1: 3 becomes 1, -1 becomes 0, and 0.7 passes through. Both the
    // source and its voice must hold the clamped value.
    struct Case {
        float given, kept;
    } cases[] = {{3.0f, 1.0f}, {-1.0f, 0.0f}, {0.7f, 0.7f}};
    for (const Case& c : cases) {
        s->SetVolume(c.given);
        EXPECT_FLOAT_EQ(s->volume(), c.kept) << c.given;
        EXPECT_FLOAT_EQ(rec().VoiceVolume(s->voice()), c.kept) << c.given;
    }

    s->Stop();
    const auto before = rec().Calls().size();
    s->SetVolume(0.1f);  // no voice: only remembered
    EXPECT_EQ(rec().Calls().size(), before);
    s->Play();
    // The 0.1 set while silent is used by the next play.
    EXPECT_EQ(Texts().back(), "play clip=music loop=1 vol=0.1");
}

TEST_F(AudioSourceTest, NewClipStopsTheOldOneButTheSameClipDoesNot) {
    AudioSource* s = Source("Music", "audio/music.wav", true);
    s->Play();
    // Setting the clip already in use must not interrupt it; only a different clip stops the
    // voice, and the stop is recorded under the old clip's name.
    s->SetClip("audio/music.wav");
    EXPECT_TRUE(s->isPlaying());
    s->SetClip("audio/pour.wav");
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Texts().back(), "stop clip=music");
    s->SetLoop(false);
    s->Play();
    EXPECT_EQ(Texts().back(), "play clip=pour loop=0 vol=1");
    s->SetClip("");
    s->Play();
    EXPECT_FALSE(s->isPlaying()) << "no clip, no sound";
}

TEST_F(AudioSourceTest, MissingOrBrokenClipLogsOnceAndPlaysNothing) {
    struct Case {
        const char* clip;
        // Part of the expected log message; it tells a file that cannot be opened from one that
        // opens but is no WAV.
        const char* reason;
    } cases[] = {{"audio/nope.wav", "cannot open"}, {"audio/broken.wav", "not a RIFF/WAVE"}};
    for (const Case& c : cases) {
        AudioSource* a = Source("A", c.clip);
        AudioSource* b = Source("B", c.clip);
        // Two sources ask three times each, six failed plays per clip. The single log entry
        // expected below shows that the failure is remembered per clip, not per source or per
        // call.
        for (int i = 0; i < 3; ++i) {
            a->Play();
            b->Play();
            world.Step();
        }
        EXPECT_FALSE(a->isPlaying());
        EXPECT_FALSE(b->isPlaying());
        EXPECT_EQ(world.log.Count(c.clip), 1) << c.clip;
        EXPECT_TRUE(world.log.Contains(c.reason)) << c.clip;
    }
    // A clip that fails to load never gets as far as a play call on the backend. The two errors
    // are one for each bad clip.
    EXPECT_EQ(rec().Count("play"), 0);
    EXPECT_EQ(world.log.ErrorCount(), 2);
}

TEST_F(AudioSourceTest, InactiveOrDestroyedSourcesFallSilent) {
    AudioSource* s = Source("Car", "audio/music.wav", true);
    s->playOnAwake = true;
    s->Play();
    Node* car = s->node();
    // No step follows before the checks, so the voice has to stop within SetActive itself.
    car->SetActive(false);
    EXPECT_EQ(Texts().back(), "stop clip=music");
    EXPECT_FALSE(s->isPlaying());
    s->Play();  // refused while inactive, with one warning however often it is asked
    s->Play();
    EXPECT_EQ(world.log.Count("cannot play while it is inactive"), 1);
    // Still the first play: the two refused calls did not reach the backend.
    EXPECT_EQ(rec().Count("play"), 1);

    car->SetActive(true);  // playOnAwake: becoming active starts it again
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(rec().Count("play"), 2);

    Destroy(car);
    // The checks for a destroyed node come after a step. Both sides are then counted, the
    // backend's voices and the system's voiced sources, so neither may keep an entry for the dead
    // source.
    world.Step();
    EXPECT_EQ(Texts().back(), "stop clip=music");
    EXPECT_EQ(rec().VoicesInUse(), 0);
    EXPECT_EQ(AudioSystem::Current()->VoicedSourceCount(), 0u);
}

TEST_F(AudioSourceTest, PlayAskedByAnEarlierBehaviourWhileTheNodeWakesStillPlays) {
    // A car that sounds its horn in OnEnable: its sound source comes after it on the node.
    struct Horn : Behaviour {
        void OnEnable() override {
            // The lookup can come back empty, as when Horn is the only component on the node,
            // hence the test before Play.
            if (auto* s = GetComponent<AudioSource>()) s->Play();
        }
    };
    Node* car = world.CreateNode("Car");
    // Added before the AudioSource, so on waking Horn's OnEnable asks for sound before the source
    // has had its own turn.
    car->AddComponent<Horn>();
    auto* s = car->AddComponent<AudioSource>();
    // With playOnAwake off, the one play counted below can only come from Horn.
    s->playOnAwake = false;
    s->SetClip("audio/click.wav");
    car->SetActive(false);
    car->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(rec().Count("play clip=click"), 1);
    EXPECT_EQ(world.log.Count("cannot play while it is inactive"), 0);
}

TEST_F(AudioSourceTest, EnginePauseHoldsEveryVoice) {
    AudioSource* s = Source("Counter", "audio/pour.wav");
    s->Play();
    world.engine.SetPaused(true);
    EXPECT_EQ(Texts().back(), "pause all");
    // Twice the clip's 0.5 s passes while paused. After resuming, 0.6 s is enough to finish it, so
    // paused time was not counted.
    world.StepSeconds(1.0f);
    EXPECT_TRUE(s->isPlaying()) << "a paused clip does not run out";
    world.engine.SetPaused(false);
    EXPECT_EQ(Texts().back(), "resume all");
    world.StepSeconds(0.6f);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, AuthoredSourcesFromASceneFile) {
    Scene* scene = world.LoadSceneText(R"({"name": "Kitchen", "nodes": [
        {"name": "Radio", "components": [
            {"type": "AudioSource", "clip": "audio/music.wav", "loop": true, "volume": 0.4}]},
        {"name": "Bell", "components": [
            {"type": "AudioSource", "clip": "audio/click.wav", "playOnAwake": false, "mute": true}]}
    ]})");
    ASSERT_NE(scene, nullptr) << world.lastError;
    // Radio does not mention playOnAwake and still starts on load, while Bell turns it off and
    // stays silent until it gets the message.
    EXPECT_TRUE(Has("play clip=music loop=1 vol=0.4"));
    EXPECT_EQ(rec().Count("play clip=click"), 0);

    auto* bell = scene->Find("Bell")->GetComponent<AudioSource>();
    EXPECT_TRUE(bell->mute());
    EXPECT_EQ(scene->Find("Bell")->SendMessage("Play"), 1) << "Play is callable from content";
    // A muted source still plays, at volume 0.
    EXPECT_TRUE(Has("play clip=click loop=0 vol=0"));
    scene->Find("Radio")->SendMessage("Stop");
    EXPECT_FALSE(scene->Find("Radio")->GetComponent<AudioSource>()->isPlaying());

    // A value of the wrong type and, below, an unknown key each make the whole load fail with
    // nullptr, and lastError must name the offending field.
    EXPECT_EQ(world.LoadSceneText(R"({"nodes": [{"name": "X", "components": [
        {"type": "AudioSource", "volume": "loud"}]}]})"),
              nullptr);
    EXPECT_NE(world.lastError.find("volume"), std::string::npos) << world.lastError;
    EXPECT_EQ(world.LoadSceneText(R"({"nodes": [{"name": "X", "components": [
        {"type": "AudioSource", "clipp": "audio/click.wav"}]}]})"),
              nullptr);
    EXPECT_NE(world.lastError.find("clipp"), std::string::npos) << world.lastError;
}

TEST_F(AudioSourceTest, ANewBackendTakesOverFromTheNextPlay) {
    AudioSource* s = Source("Music", "audio/music.wav", true);
    s->Play();
    AudioSystem::Current()->UseBackend(std::make_unique<RecordingAudioBackend>());
    EXPECT_FALSE(s->isPlaying());
    // rec() now returns the new backend, which starts with an empty record; the source lost its
    // voice with the old one.
    EXPECT_TRUE(rec().Calls().empty());
    s->Play();
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"load clip=music", "play clip=music loop=1 vol=1"}))
        << "clips are loaded again into the new mixer";
}

}  // namespace
