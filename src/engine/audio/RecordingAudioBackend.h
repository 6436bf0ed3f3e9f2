// RecordingAudioBackend: a silent backend that writes down every call, for tests and headless
// runs. It is the audio system's backend until the app installs a real mixer.
//
// Clips are checked (the WAV header is read for the length) but never decoded. A non-looping
// clip stops playing once its length has passed in real time (Advance: the frame's unscaled
// seconds, as a sound card keeps playing whatever the time scale is; paused voices do not
// advance). Tests can also end a voice at once with FinishVoice / FinishClip.
//
// Calls read as text:
//   "load clip=click"                     a clip was loaded (by file stem)
//   "play clip=click loop=0 vol=1"
//   "stop clip=click"                     Stop, or ReleaseVoice of a playing voice
//   "volume clip=click vol=0.5"
//   "pause all" / "resume all"
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct AudioCall {
    std::string op;  // load, play, stop, volume, pause, resume
    int voice = -1;
    std::string clip;  // file stem of the clip ("click"), empty for pause/resume
    bool loop = false;
    float volume = 0.0f;
    std::string text;  // the line above
};

class RecordingAudioBackend final : public AudioBackend {
public:
    std::string_view Name() const override { return "recording"; }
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
    void Advance(float realSeconds) override;

    // --- for tests -----------------------------------------------------------------------------
    const std::vector<AudioCall>& Calls() const { return calls; }
    std::vector<std::string> Texts() const;
    // Calls whose text starts with prefix ("play", "play clip=click").
    int Count(const std::string& prefix) const;
    void ClearCalls() { calls.clear(); }
    // Ends a voice as if its clip had run out (no call is recorded).
    void FinishVoice(int voice);
    // Ends every voice playing the clip with this stem.
    void FinishClip(const std::string& stem);
    // The clip stem, loop flag and volume a voice was last given.
    std::string VoiceClip(int voice) const;
    float VoiceVolume(int voice) const;
    bool VoiceLoops(int voice) const;
    bool paused() const { return isPaused; }
    int VoicesInUse() const;

private:
    struct Clip {
        std::string stem;
        float seconds = 0.0f;
    };
    struct Voice {
        bool inUse = false;
        bool playing = false;
        int clip = -1;
        bool loop = false;
        float volume = 1.0f;
        float elapsed = 0.0f;
    };
    Voice* Find(int voice);
    const Voice* Find(int voice) const;
    void Record(std::string op, int voice, const Voice* v, std::string text);

    std::vector<Clip> clips;
    std::vector<Voice> voices;
    std::vector<AudioCall> calls;
    bool isPaused = false;
};
