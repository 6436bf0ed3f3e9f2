// AudioBackend: what the audio system needs from a mixer.
//
// Clips are decoded once and named by a small id; voices are mixer channels. The audio system
// gives every playing AudioSource a voice of its own, so sounds of different sources overlap
// and a new sound on the same source replaces the previous one. Music and effects are not
// told apart here: music is a source like any other, on a voice of its own.
//
// Volumes are 0..1; backends clamp what they are given. Ids that are out of range are
// ignored, never trusted.
#pragma once

#include <string>
#include <string_view>

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // A short name for logs ("sdl-mixer", "recording").
    virtual std::string_view Name() const = 0;

    // Decodes a WAV file (a file-system path). A clip id >= 0, or -1 with the reason.
    virtual int LoadClip(const std::string& path, std::string* error) = 0;
    // Seconds of the clip, 0 when unknown.
    virtual float ClipLength(int clip) const = 0;

    // Reserves a voice for one source; -1 when no more can be had.
    virtual int AcquireVoice() = 0;
    // Stops the voice and hands it back.
    virtual void ReleaseVoice(int voice) = 0;

    // Starts the clip on the voice from its beginning, replacing what the voice played.
    virtual void Play(int voice, int clip, bool loop, float volume) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    // True from Play until the clip ends (never, when looping) or Stop. A paused voice still
    // counts as playing.
    virtual bool IsPlaying(int voice) const = 0;

    // Holds and resumes every voice (the window lost or regained focus).
    virtual void PauseAll() = 0;
    virtual void ResumeAll() = 0;

    // Real seconds since the last call, once a frame. Backends that keep their own clock
    // (the recording one) use it; a real mixer runs on the sound card's clock.
    virtual void Advance(float /*realSeconds*/) {}
};
