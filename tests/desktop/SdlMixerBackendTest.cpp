/*
 * Checks the SDL mixer backend with SDL's dummy audio driver and with a driver name that does not
 * exist, so no sound hardware is needed. Each test sets SDL_AUDIODRIVER before the backend is
 * made, because the driver is picked when the device opens. The fixture supplies two generated
 * clips and a log capture. Where the dummy driver may or may not open, expectations branch on
 * available(), so clips and voices are tested both with a device and in silent mode.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "audio/TestWav.h"
#include "desktop/SdlMixerBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/testing/TestWorld.h"

namespace {

using testwav::TempContent;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        // The old value is copied into a string because setenv may invalidate the pointer that
        // getenv returned. The optional tells an unset variable, which must be unset again, from
        // one set to an empty value.
        if (const char* old = getenv(name)) previous = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object; the string literals used
    // here do.
    const char* name;
    std::optional<std::string> previous;
};

// Polls done every 10 ms against the real clock, since audio playback does not follow the test
// world's stepped time. The last call after the deadline catches a condition that came true during
// the final sleep.
template <class F>
bool WaitRealTime(F done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

class SdlMixerBackendTest : public ::testing::Test {
protected:
    SdlMixerBackendTest() {
        // Keeps the expected device warnings off the console; the tests read them through log.
        Log::SetConsoleEnabled(false);
        content.Wav("audio/short.wav", 0.1f);
        content.Wav("audio/long.wav", 1.0f);
    }
    TempContent content;
    LogCapture log;
};

TEST_F(SdlMixerBackendTest, DummyDriverOpensOrFallsBackWithOneLine) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    SdlMixerBackend mixer;
    // A working device logs nothing and a missing one logs a single line. The same check at the
    // end shows that no later call added another.
    EXPECT_EQ(log.Count("Audio device unavailable"), mixer.available() ? 0 : 1);

    std::string error;
    const int shortClip = mixer.LoadClip(content.Path("audio/short.wav"), &error);
    ASSERT_GE(shortClip, 0) << error;
    EXPECT_NEAR(mixer.ClipLength(shortClip), 0.1f, 1e-3);
    const int longClip = mixer.LoadClip(content.Path("audio/long.wav"), &error);
    ASSERT_GE(longClip, 0) << error;
    EXPECT_LT(mixer.LoadClip(content.Path("audio/none.wav"), &error), 0);
    EXPECT_NE(error.find("none.wav"), std::string::npos) << error;

    const int once = mixer.AcquireVoice();
    const int looped = mixer.AcquireVoice();
    ASSERT_GE(once, 0);
    ASSERT_GE(looped, 0);
    EXPECT_NE(once, looped);
    mixer.Play(once, shortClip, false, 1.0f);
    mixer.Play(looped, shortClip, true, 0.5f);
    mixer.Play(looped, 999, true, 0.5f);       // an unknown clip is ignored
    mixer.Play(12345, shortClip, true, 0.5f);  // so is an unknown voice
    if (mixer.available()) {
        // The dummy device consumes sound in real time: the short clip runs out, the loop
        // does not.
        EXPECT_TRUE(mixer.IsPlaying(looped));
        // The 3 s limit is generous for a 0.1 s clip, so a slow machine does not fail the test.
        EXPECT_TRUE(WaitRealTime([&] { return !mixer.IsPlaying(once); }, 3.0))
            << "a non-looping 0.1 s clip never ended";
        // This voice plays the same 0.1 s clip, so outliving the other one shows that the loop
        // flag works.
        EXPECT_TRUE(mixer.IsPlaying(looped));
        mixer.PauseAll();
        EXPECT_TRUE(mixer.IsPlaying(looped)) << "paused still counts as playing";
        mixer.ResumeAll();
        mixer.SetVolume(looped, 0.2f);
        mixer.Stop(looped);
        EXPECT_FALSE(mixer.IsPlaying(looped));
    } else {
        EXPECT_FALSE(mixer.IsPlaying(once));
        EXPECT_FALSE(mixer.IsPlaying(looped));
    }
    mixer.ReleaseVoice(once);
    mixer.ReleaseVoice(looped);
    EXPECT_EQ(log.Count("Audio device unavailable"), mixer.available() ? 0 : 1);
}

TEST_F(SdlMixerBackendTest, NoDeviceMeansOneLineAndSilence) {
    ScopedEnv driver("SDL_AUDIODRIVER", "carhop_no_such_driver");
    SdlMixerBackend mixer;
    EXPECT_FALSE(mixer.available());
    ASSERT_EQ(log.Count("Audio device unavailable"), 1);
    EXPECT_TRUE(log.Contains("; continuing without sound"));

    std::string error;
    // A missing device does not turn off clip checking: a real file gets an id, a missing one
    // still fails.
    const int clip = mixer.LoadClip(content.Path("audio/short.wav"), &error);
    EXPECT_GE(clip, 0) << "silent mode still checks and accepts clips: " << error;
    EXPECT_LT(mixer.LoadClip(content.Path("audio/none.wav"), &error), 0);
    const int voice = mixer.AcquireVoice();
    ASSERT_GE(voice, 0);
    mixer.Play(voice, clip, true, 1.0f);
    // Even a looping clip reports not playing, so callers cannot wait on sound that will never
    // run.
    EXPECT_FALSE(mixer.IsPlaying(voice));
    mixer.PauseAll();
    mixer.ResumeAll();
    mixer.ReleaseVoice(voice);
    EXPECT_EQ(log.Count("Audio device unavailable"), 1);
}

TEST_F(SdlMixerBackendTest, OpenedOnAHelperThreadItServesTheMainThread) {
    for (const char* name : {"dummy", "carhop_no_such_driver"}) {
        // Both drivers share one fixture, so the first pass's log lines must not count towards the
        // second.
        log.Clear();
        ScopedEnv driver("SDL_AUDIODRIVER", name);
        // get() blocks until the helper thread has finished opening, so the variable set above
        // stays in place for the whole opening.
        std::unique_ptr<SdlMixerBackend> mixer = SdlMixerBackend::OpenInBackground().get();
        ASSERT_TRUE(mixer) << name;
        EXPECT_EQ(log.Count("Audio device unavailable"), mixer->available() ? 0 : 1) << name;
        std::string error;
        const int clip = mixer->LoadClip(content.Path("audio/long.wav"), &error);
        ASSERT_GE(clip, 0) << name << ": " << error;
        const int voice = mixer->AcquireVoice();
        ASSERT_GE(voice, 0) << name;
        mixer->Play(voice, clip, true, 1.0f);
        EXPECT_EQ(mixer->IsPlaying(voice), mixer->available()) << name;
        mixer->ReleaseVoice(voice);
        // The voice was looping and could not have ended by itself, so it is the release that
        // stops it.
        EXPECT_FALSE(mixer->IsPlaying(voice)) << name;
    }
}

TEST_F(SdlMixerBackendTest, VoicesGrowPastTheFirstChannelsAndComeBack) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    SdlMixerBackend mixer;
    std::set<int> voices;
    for (int i = 0; i < SdlMixerBackend::kInitialChannels + 8; ++i) {
        const int v = mixer.AcquireVoice();
        ASSERT_GE(v, 0) << i;
        voices.insert(v);
    }
    // A set drops duplicates, so the full size proves that no voice was handed out twice,
    // including the eight beyond the initial channels.
    EXPECT_EQ(voices.size(), static_cast<std::size_t>(SdlMixerBackend::kInitialChannels + 8));
    // Acquires until the backend refuses with a negative number. With nothing left, the voice
    // released below is the only free one, which makes the next result predictable.
    while (mixer.AcquireVoice() >= 0) {
    }
    const int some = *voices.begin();
    mixer.ReleaseVoice(some);
    EXPECT_EQ(mixer.AcquireVoice(), some) << "a released channel is handed out again";
}

TEST_F(SdlMixerBackendTest, SourcesPlayThroughTheMixerInAWorld) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    TestWorld world;
    auto mixer = std::make_unique<SdlMixerBackend>();
    // Read now, because the backend is moved into the AudioSystem on the next line.
    const bool heard = mixer->available();
    world.engine.GetSystem<AudioSystem>()->UseBackend(std::move(mixer));
    EXPECT_EQ(AudioSystem::Current()->recording(), nullptr);

    auto* music = world.CreateNode("Music")->AddComponent<AudioSource>();
    music->SetClip("audio/long.wav");
    music->SetLoop(true);
    music->Play();
    auto* click = world.CreateNode("Click")->AddComponent<AudioSource>();
    click->SetClip("audio/short.wav");
    click->Play();
    EXPECT_EQ(music->isPlaying(), heard);
    world.engine.SetPaused(true);
    world.Step(3);
    world.engine.SetPaused(false);
    if (heard) {
        EXPECT_TRUE(WaitRealTime(
            [&] {
                // Real time has to pass for the clip to end, and the world has to be stepped for
                // the engine to run meanwhile, so each poll does both.
                world.Step();
                return !click->isPlaying();
            },
            3.0));
        world.Step();
        EXPECT_EQ(click->voice(), -1) << "the ended click gave its channel back";
        EXPECT_TRUE(music->isPlaying());
    }
    // The music loops, so only the destruction of its node can free its voice. The count must
    // reach zero without a device too.
    Destroy(music->node());
    world.Step();
    EXPECT_EQ(world.engine.GetSystem<AudioSystem>()->VoicedSourceCount(), 0u);
}

}  // namespace
