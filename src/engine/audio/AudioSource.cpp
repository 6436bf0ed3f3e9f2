/*
 * Plays a clip for a node by borrowing a mixer voice from the AudioSystem. The system pointer is
 * set in OnEnable and cleared in OnDisable, and a null pointer is how the other methods know the
 * source cannot sound yet. Play looks up the clip, makes sure there is a voice and starts it; Stop
 * gives the voice back.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavInfo.h"
#include "engine/content/Content.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"

namespace {
// A sound that cannot play shows when the content loads, not as silence in the middle of a level.
std::string CheckWavFile(const std::string& path) {
    // An empty string means the file is fine; otherwise the text is the reason.
    WavInfo info;
    std::string error;
    return WavInfo::Read(Content::PathOf(path), info, &error) ? std::string() : path + ": " + error;
}
}  // namespace

void AudioSource::Describe(Fields<AudioSource>& f) {
    f.Asset("clip", &AudioSource::clipPath, &CheckWavFile)
        .Field("loop", &AudioSource::looping)
        .Field("volume", &AudioSource::vol)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::muted)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
}
CARHOP_REGISTER_COMPONENT(AudioSource);

AudioSource::~AudioSource() {
    // The stored pointer is used only if it is still the current engine's system, since the system
    // may have gone first.
    if (voiceId >= 0 && system && AudioSystem::Current() == system) system->ReleaseVoice(*this);
}

void AudioSource::SetClip(const std::string& contentPath) {
    if (contentPath == clipPath) return;
    Stop();
    clipPath = contentPath;
}

void AudioSource::SetLoop(bool value) {
    looping = value;
}

float AudioSource::volume() const {
    // Clamped on reading too, because the authored "volume" field writes vol directly without
    // passing through SetVolume.
    return std::clamp(vol, 0.0f, 1.0f);
}

void AudioSource::SetVolume(float value) {
    vol = std::clamp(value, 0.0f, 1.0f);
    if (system && voiceId >= 0) system->backend().SetVolume(voiceId, EffectiveVolume());
}

void AudioSource::SetMute(bool value) {
    if (muted == value) return;
    muted = value;
    if (system && voiceId >= 0) system->backend().SetVolume(voiceId, EffectiveVolume());
}

float AudioSource::EffectiveVolume() const {
    return muted ? 0.0f : volume();
}

void AudioSource::Play() {
    if (!system && enabled() && node() && node()->activeInHierarchy()) {
        // Our node is waking and a behaviour before us on it asked first (a car sounding its
        // arrival in OnEnable): play as soon as we are enabled too.
        playWhenEnabled = true;
        return;
    }
    if (!system) {
        if (!warnedInactive)
            Log::Warning(
                fmt::format("AudioSource on '{}' cannot play while it is inactive or disabled",
                            node() ? node()->name : std::string("?")));
        // Set once and not cleared, so a source logs this a single time.
        warnedInactive = true;
        return;
    }
    const int clipId = system->ClipFor(clipPath);
    // A clip that fails to load also ends whatever this source was still playing.
    if (clipId < 0) {
        Stop();
        return;
    }
    // A source that already holds a voice keeps it, so playing again restarts on the same channel.
    if (!system->EnsureVoice(*this)) return;
    system->backend().Play(voiceId, clipId, looping, EffectiveVolume());
}

void AudioSource::Stop() {
    if (system && voiceId >= 0) system->ReleaseVoice(*this);
}

bool AudioSource::isPlaying() const {
    return system && voiceId >= 0 && system->backend().IsPlaying(voiceId);
}

void AudioSource::OnEnable() {
    // Must come before Play, which would otherwise see no system and just postpone itself again.
    system = AudioSystem::Current();
    const bool asked = playWhenEnabled;
    playWhenEnabled = false;
    if ((asked || playOnAwake) && !clipPath.empty()) Play();
}

void AudioSource::OnDisable() {
    playWhenEnabled = false;
    // Stop needs the system to hand back the voice, so the pointer is cleared afterwards.
    Stop();
    system = nullptr;
}
