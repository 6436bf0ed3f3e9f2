// SdlMixerBackend: the game's real mixer, SDL2_mixer at 44100 Hz stereo.
//
// Every voice is one mixer channel (32 to begin with, more are allocated when every one is
// taken, up to 256). Clips are decoded in full into Mix_Chunk at load, so playing one costs
// nothing on the main loop.
//
// When no audio device can be opened (no sound card, a server without audio, a broken
// driver) it logs one line, "Audio device unavailable: <reason>; continuing without sound", as
// an alert (the driver's own chatter on stderr goes to the log file), and then behaves like a null
// mixer: clips whose files exist load, nothing sounds and no voice ever reads as playing.
//
// Opening the device (or finding there is none, and shutting the audio subsystem down again)
// can take a good part of a second on some machines, so the app opens it with
// OpenInBackground while the window, renderer and content come up, and takes it when the
// first scene needs sound. The backend is used from the main thread once it is taken.
#pragma once

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

class SdlMixerBackend final : public AudioBackend {
public:
    SdlMixerBackend();
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    // Starts opening the device on a thread of its own; call after SDL itself is set up (the
    // window is open), so that only the audio subsystem is brought up off the main thread.
    static std::future<std::unique_ptr<SdlMixerBackend>> OpenInBackground();

    // True when the device is open and sound is heard.
    bool available() const { return open; }

    std::string_view Name() const override {
        return open ? "sdl-mixer" : "sdl-mixer (silent, no audio device)";
    }
    int LoadClip(const std::string& path, std::string* error) override;
    float ClipLength(int clip) const override;
    int AcquireVoice() override;
    void ReleaseVoice(int voice) override;
    void Play(int voice, int clip, bool loop, float volume) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;
    void PauseAll() override;
    void ResumeAll() override;

    static constexpr int kInitialChannels = 32;
    static constexpr int kMaxChannels = 256;

private:
    bool ValidVoice(int voice) const;
    struct Clip {
        Mix_Chunk* chunk = nullptr;  // null in silent mode
        float seconds = 0.0f;
    };
    bool open = false;
    bool ownsAudioSubsystem = false;
    int channelCount = 0;
    std::vector<bool> taken;  // per channel
    std::vector<Clip> clips;
};
