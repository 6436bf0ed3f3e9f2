#include "desktop/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "engine/audio/WavInfo.h"
#include "engine/core/Log.h"

namespace {
// ALSA writes its own complaints straight to stderr (eight lines when there is no sound card),
// around our one line that says the same. Its error handler takes them instead and files them
// in the log at info level. SDL loads the same libasound, so the handler covers its calls too.
void AlsaToLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    Log::Info(fmt::format("Audio driver: ALSA {}:{} ({}) {}{}", file ? file : "?", line,
                          function ? function : "?", text,
                          err ? fmt::format(": {}", snd_strerror(err)) : std::string()));
}

int MixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

SdlMixerBackend::SdlMixerBackend() {
    std::string reason;
    snd_lib_error_set_handler(AlsaToLog);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
    } else {
        ownsAudioSubsystem = true;
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            reason = Mix_GetError();
        } else {
            open = true;
            channelCount = Mix_AllocateChannels(kInitialChannels);
        }
    }
    if (!open) {
        if (reason.empty()) reason = "unknown error";
        Log::Alert(LogLevel::Warning,
                   fmt::format("Audio device unavailable: {}; continuing without sound", reason));
        if (ownsAudioSubsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            ownsAudioSubsystem = false;
        }
        // Silent mode still hands out voices so sources behave the same.
        channelCount = kInitialChannels;
    }
    taken.assign(static_cast<std::size_t>(channelCount), false);
}

std::future<std::unique_ptr<SdlMixerBackend>> SdlMixerBackend::OpenInBackground() {
    return std::async(std::launch::async, [] {
        auto mixer = std::make_unique<SdlMixerBackend>();
        // SDL keeps its error text per thread; a thread it did not start must hand it back.
        SDL_TLSCleanup();
        return mixer;
    });
}

SdlMixerBackend::~SdlMixerBackend() {
    if (open) {
        Mix_HaltChannel(-1);
        for (Clip& c : clips)
            if (c.chunk) Mix_FreeChunk(c.chunk);
        Mix_CloseAudio();
    }
    if (ownsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlMixerBackend::LoadClip(const std::string& path, std::string* error) {
    // The header check gives the length and a clearer reason than the mixer's for a bad file.
    WavInfo info;
    if (!WavInfo::Read(path, info, error)) return -1;
    Clip clip;
    clip.seconds = info.seconds;
    if (open) {
        clip.chunk = Mix_LoadWAV(path.c_str());
        if (!clip.chunk) {
            if (error) *error = fmt::format("{}: {}", path, Mix_GetError());
            return -1;
        }
    }
    clips.push_back(clip);
    return static_cast<int>(clips.size()) - 1;
}

float SdlMixerBackend::ClipLength(int clip) const {
    if (clip < 0 || clip >= static_cast<int>(clips.size())) return 0.0f;
    return clips[static_cast<std::size_t>(clip)].seconds;
}

int SdlMixerBackend::AcquireVoice() {
    for (std::size_t i = 0; i < taken.size(); ++i)
        if (!taken[i]) {
            taken[i] = true;
            return static_cast<int>(i);
        }
    if (channelCount >= kMaxChannels) return -1;
    const int grown = std::min(kMaxChannels, channelCount * 2);
    channelCount = open ? Mix_AllocateChannels(grown) : grown;
    const std::size_t first = taken.size();
    taken.resize(static_cast<std::size_t>(channelCount), false);
    if (first >= taken.size()) return -1;
    taken[first] = true;
    return static_cast<int>(first);
}

void SdlMixerBackend::ReleaseVoice(int voice) {
    if (!ValidVoice(voice)) return;
    if (open) Mix_HaltChannel(voice);
    taken[static_cast<std::size_t>(voice)] = false;
}

void SdlMixerBackend::Play(int voice, int clip, bool loop, float volume) {
    if (!open || !ValidVoice(voice) || clip < 0 || clip >= static_cast<int>(clips.size())) return;
    Mix_Chunk* chunk = clips[static_cast<std::size_t>(clip)].chunk;
    if (!chunk) return;
    Mix_Volume(voice, MixVolume(volume));
    if (Mix_PlayChannel(voice, chunk, loop ? -1 : 0) < 0)
        Log::Warning(fmt::format("Audio: channel {} did not start: {}", voice, Mix_GetError()));
}

void SdlMixerBackend::Stop(int voice) {
    if (open && ValidVoice(voice)) Mix_HaltChannel(voice);
}

void SdlMixerBackend::SetVolume(int voice, float volume) {
    if (open && ValidVoice(voice)) Mix_Volume(voice, MixVolume(volume));
}

bool SdlMixerBackend::IsPlaying(int voice) const {
    return open && ValidVoice(voice) && Mix_Playing(voice) != 0;
}

void SdlMixerBackend::PauseAll() {
    if (open) Mix_Pause(-1);
}

void SdlMixerBackend::ResumeAll() {
    if (open) Mix_Resume(-1);
}

bool SdlMixerBackend::ValidVoice(int voice) const {
    return voice >= 0 && voice < channelCount && taken[static_cast<std::size_t>(voice)];
}
