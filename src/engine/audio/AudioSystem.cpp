/*
 * Shares mixer voices among sources and caches clip ids per content path. A source is listed in
 * voiced exactly while its voiceId is 0 or more, so both change together. BeginFrame reclaims
 * voices whose clips have ended; the sources call EnsureVoice and ReleaseVoice for the rest.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

CARHOP_REGISTER_SYSTEM(AudioSystem, 60);

// A backend exists from construction on, and UseBackend refuses null, so backend() can dereference
// without a check.
AudioSystem::AudioSystem() : impl(std::make_unique<RecordingAudioBackend>()) {}

AudioSystem::~AudioSystem() {
    // Sources normally let go in OnDisable; anything left must not point at a dead system.
    for (AudioSource* s : voiced) {
        s->voiceId = -1;
        s->system = nullptr;
    }
}

AudioSystem* AudioSystem::Current() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<AudioSystem>() : nullptr;
}

void AudioSystem::UseBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) return;
    // Voice and clip ids mean something only to the backend that issued them, so they are released
    // and forgotten before impl is replaced. ReleaseVoice(source) is not used here because it
    // erases from the list being walked.
    for (AudioSource* s : voiced) {
        impl->ReleaseVoice(s->voiceId);
        s->voiceId = -1;
    }
    voiced.clear();
    clips.clear();
    impl = std::move(backend);
    warnedNoVoice = false;
    // The new backend has not seen the earlier pause, so it is passed on.
    if (paused) impl->PauseAll();
    Log::Info(fmt::format("Audio: using the {} backend", impl->Name()));
}

RecordingAudioBackend* AudioSystem::recording() const {
    return dynamic_cast<RecordingAudioBackend*>(impl.get());
}

int AudioSystem::ClipFor(const std::string& contentPath) {
    if (contentPath.empty()) return -1;
    auto it = clips.find(contentPath);
    if (it != clips.end()) return it->second;
    std::string error;
    const int id = impl->LoadClip(Content::PathOf(contentPath), &error);
    if (id < 0) Log::Error(fmt::format("Audio clip '{}' cannot be played: {}", contentPath, error));
    // Failures are stored as -1 too, so a bad clip is neither decoded nor logged again until the
    // backend changes.
    clips.emplace(contentPath, id);
    return id;
}

void AudioSystem::BeginFrame() {
    // Moves a backend with its own clock forward first, so clips ending in this step are noticed
    // below.
    impl->Advance(Time::unscaledDeltaTime);
    // Sources whose clip has ended give their voice back, so channels go to sounding sources.
    for (std::size_t i = 0; i < voiced.size();) {
        AudioSource* s = voiced[i];
        if (impl->IsPlaying(s->voiceId)) {
            ++i;
            continue;
        }
        impl->ReleaseVoice(s->voiceId);
        s->voiceId = -1;
        // The last source fills the gap and i stays put: with A, B, C and A ended, C moves to slot
        // 0 and is checked next.
        voiced[i] = voiced.back();
        voiced.pop_back();
    }
}

void AudioSystem::OnPause(bool value) {
    if (value == paused) return;
    paused = value;
    if (paused)
        impl->PauseAll();
    else
        impl->ResumeAll();
}

bool AudioSystem::EnsureVoice(AudioSource& source) {
    if (source.voiceId >= 0) return true;
    const int v = impl->AcquireVoice();
    if (v < 0) {
        if (!warnedNoVoice)
            Log::Warning(fmt::format("Audio: every mixer channel is taken; '{}' is not heard",
                                     source.clip()));
        warnedNoVoice = true;
        return false;
    }
    source.voiceId = v;
    voiced.push_back(&source);
    return true;
}

void AudioSystem::ReleaseVoice(AudioSource& source) {
    if (source.voiceId < 0) return;
    impl->ReleaseVoice(source.voiceId);
    source.voiceId = -1;
    std::erase(voiced, &source);
}
