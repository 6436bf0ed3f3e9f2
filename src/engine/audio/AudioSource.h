// AudioSource: plays one clip at a time on the node it sits on.
//
// Authored fields: "clip" (content path, "audio/click.wav"), "loop", "volume" (0..1),
// "playOnAwake" (plays whenever the source becomes active and enabled), "mute". Operations
// callable from content: "Play", "Stop".
//
// Play restarts the clip when it already plays. A new clip stops the source; volume and mute
// changes reach a playing voice at once, a loop change takes effect at the next Play (a mixer
// channel keeps the loop mode it started with). A source that is disabled or whose node goes
// inactive stops. A clip that cannot be loaded plays nothing.
#pragma once

#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"

class AudioSystem;

class AudioSource final : public Behaviour {
public:
    static void Describe(Fields<AudioSource>& f);

    bool playOnAwake = true;

    const std::string& clip() const { return clipPath; }
    // A different clip stops what plays; an empty path removes the clip.
    void SetClip(const std::string& contentPath);
    bool loop() const { return looping; }
    void SetLoop(bool value);
    // Clamped to 0..1.
    float volume() const;
    void SetVolume(float value);
    bool mute() const { return muted; }
    void SetMute(bool value);

    void Play();
    void Stop();
    bool isPlaying() const;

    // The backend voice while playing, -1 otherwise (tests, debugging).
    int voice() const { return voiceId; }

    void OnEnable() override;
    void OnDisable() override;
    ~AudioSource() override;

private:
    bool playWhenEnabled = false;  // Play came while our node was waking, before our OnEnable
    friend class AudioSystem;
    float EffectiveVolume() const;

    std::string clipPath;
    bool looping = false;
    float vol = 1.0f;
    bool muted = false;

    AudioSystem* system = nullptr;  // set while active and enabled
    int voiceId = -1;
    bool warnedInactive = false;
};
