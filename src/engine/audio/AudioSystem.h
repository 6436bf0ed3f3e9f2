// AudioSystem: the engine's sound. Holds the mixer backend, the decoded clips and the voices
// of the AudioSources that are playing.
//
// - Backend: a RecordingAudioBackend at first, so tests and headless runs are silent and can
//   read what was played; the windowed app installs the SDL mixer with UseBackend.
// - Clips are content paths ("audio/click.wav", see Content::PathOf), decoded once and kept.
//   A clip that cannot be loaded is logged once and then quietly plays nothing.
// - Voices: a source takes a voice when it starts playing and gives it back once it has
//   stopped or its clip has ended (checked at the start of every frame), so only sounding
//   sources hold mixer channels.
// - Engine pause (window focus) pauses and resumes every voice.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"

class AudioSource;
class RecordingAudioBackend;

class AudioSystem final : public EngineSystem {
public:
    AudioSystem();
    ~AudioSystem() override;

    // The current engine's audio system; null when no engine runs.
    static AudioSystem* Current();

    // Replaces the backend. Playing sources stop and decoded clips are dropped (they belong
    // to the old mixer); sources play through the new one from their next Play.
    void UseBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *impl; }
    // The recording backend when that is the one installed, else null.
    RecordingAudioBackend* recording() const;

    // The backend clip for a content path; -1 (logged on the first attempt) when missing or
    // unreadable, and for an empty path (silently).
    int ClipFor(const std::string& contentPath);

    void BeginFrame() override;
    void OnPause(bool paused) override;

    // How many sources hold a voice now.
    std::size_t VoicedSourceCount() const { return voiced.size(); }

private:
    friend class AudioSource;
    // Gives the source a voice if it has none; false when the mixer has no more.
    bool EnsureVoice(AudioSource& source);
    void ReleaseVoice(AudioSource& source);

    std::unique_ptr<AudioBackend> impl;
    std::unordered_map<std::string, int> clips;  // content path -> clip id (-1: failed)
    std::vector<AudioSource*> voiced;            // sources holding a voice
    bool paused = false;
    bool warnedNoVoice = false;
};
