/*
 * Keeps clips and voice slots in memory and appends an AudioCall to `calls` for what the game asks
 * of it, so a test can read back the sequence. Clip and voice ids are indexes into the vectors, so
 * entries are never erased; a released voice stays behind as a free slot. Methods that take a
 * voice id go through Find, which makes an id that is out of range or not in use a no-op or a
 * neutral answer. Playback is only a clock: Play zeroes `elapsed` and Advance adds to it.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "engine/audio/WavInfo.h"

namespace {
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

int RecordingAudioBackend::LoadClip(const std::string& path, std::string* error) {
    WavInfo info;
    // Returning here keeps a failed load out of both `clips` and the log; Play and ClipLength
    // reject the -1.
    if (!WavInfo::Read(path, info, error)) return -1;
    clips.push_back({std::filesystem::path(path).stem().string(), info.seconds});
    const int id = static_cast<int>(clips.size()) - 1;
    calls.push_back({"load", -1, clips.back().stem, false, 0.0f, "load clip=" + clips.back().stem});
    return id;
}

float RecordingAudioBackend::ClipLength(int clip) const {
    if (clip < 0 || clip >= static_cast<int>(clips.size())) return 0.0f;
    return clips[static_cast<std::size_t>(clip)].seconds;
}

int RecordingAudioBackend::AcquireVoice() {
    // The lowest free slot is reused first: with 0 and 1 in use, releasing 0 makes the next call
    // return 0, not 2.
    for (std::size_t i = 0; i < voices.size(); ++i)
        if (!voices[i].inUse) {
            // Clears the last user's clip, loop flag and volume, which VoiceClip and the others
            // would still report.
            voices[i] = Voice{};
            voices[i].inUse = true;
            return static_cast<int>(i);
        }
    voices.push_back(Voice{});
    voices.back().inUse = true;
    return static_cast<int>(voices.size()) - 1;
}

void RecordingAudioBackend::ReleaseVoice(int voice) {
    Voice* v = Find(voice);
    if (!v) return;
    // Stop must come before inUse is cleared, since Find returns null for a free slot and the stop
    // would go unlogged. A voice that already ended is released without a log entry.
    if (v->playing) Stop(voice);
    v->inUse = false;
}

void RecordingAudioBackend::Play(int voice, int clip, bool loop, float volume) {
    Voice* v = Find(voice);
    if (!v || clip < 0 || clip >= static_cast<int>(clips.size())) return;
    v->playing = true;
    v->clip = clip;
    v->loop = loop;
    // The clamped value is stored and logged, so a request for 1.5 reads "vol=1".
    v->volume = Clamp01(volume);
    v->elapsed = 0.0f;
    Record("play", voice, v,
           fmt::format("play clip={} loop={} vol={:g}", clips[static_cast<std::size_t>(clip)].stem,
                       loop ? 1 : 0, v->volume));
}

void RecordingAudioBackend::Stop(int voice) {
    Voice* v = Find(voice);
    if (!v) return;
    // `clip` is kept, so the log line and later VoiceClip calls can still name it.
    v->playing = false;
    Record("stop", voice, v, "stop clip=" + VoiceClip(voice));
}

void RecordingAudioBackend::SetVolume(int voice, float volume) {
    Voice* v = Find(voice);
    if (!v) return;
    v->volume = Clamp01(volume);
    Record("volume", voice, v, fmt::format("volume clip={} vol={:g}", VoiceClip(voice), v->volume));
}

bool RecordingAudioBackend::IsPlaying(int voice) const {
    const Voice* v = Find(voice);
    return v && v->playing;
}

void RecordingAudioBackend::PauseAll() {
    isPaused = true;
    calls.push_back({"pause", -1, "", false, 0.0f, "pause all"});
}

void RecordingAudioBackend::ResumeAll() {
    isPaused = false;
    calls.push_back({"resume", -1, "", false, 0.0f, "resume all"});
}

void RecordingAudioBackend::Advance(float realSeconds) {
    if (isPaused || realSeconds <= 0.0f) return;
    for (Voice& v : voices) {
        if (!v.playing || v.loop) continue;
        v.elapsed += realSeconds;
        // The slack covers float rounding, as many small frame times can add up to just under the
        // clip length. Ending this way records no call.
        if (v.elapsed + 1e-5f >= ClipLength(v.clip)) v.playing = false;
    }
}

std::vector<std::string> RecordingAudioBackend::Texts() const {
    std::vector<std::string> out;
    out.reserve(calls.size());
    for (const auto& c : calls) out.push_back(c.text);
    return out;
}

int RecordingAudioBackend::Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const AudioCall& c) {
        // Compares only the first prefix.size() characters; a text shorter than the prefix does
        // not match.
        return c.text.compare(0, prefix.size(), prefix) == 0;
    }));
}

void RecordingAudioBackend::FinishVoice(int voice) {
    if (Voice* v = Find(voice)) v->playing = false;
}

void RecordingAudioBackend::FinishClip(const std::string& stem) {
    for (std::size_t i = 0; i < voices.size(); ++i)
        if (voices[i].playing && VoiceClip(static_cast<int>(i)) == stem) voices[i].playing = false;
}

std::string RecordingAudioBackend::VoiceClip(int voice) const {
    const Voice* v = Find(voice);
    // A voice that was acquired but never played still has clip -1.
    if (!v || v->clip < 0) return "";
    return clips[static_cast<std::size_t>(v->clip)].stem;
}

float RecordingAudioBackend::VoiceVolume(int voice) const {
    const Voice* v = Find(voice);
    return v ? v->volume : 0.0f;
}

bool RecordingAudioBackend::VoiceLoops(int voice) const {
    const Voice* v = Find(voice);
    return v && v->loop;
}

int RecordingAudioBackend::VoicesInUse() const {
    return static_cast<int>(
        std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return v.inUse; }));
}

RecordingAudioBackend::Voice* RecordingAudioBackend::Find(int voice) {
    // The pointer returned points into `voices`, so it must not be kept across AcquireVoice, which
    // can reallocate the vector.
    if (voice < 0 || voice >= static_cast<int>(voices.size())) return nullptr;
    Voice& v = voices[static_cast<std::size_t>(voice)];
    return v.inUse ? &v : nullptr;
}

const RecordingAudioBackend::Voice* RecordingAudioBackend::Find(int voice) const {
    return const_cast<RecordingAudioBackend*>(this)->Find(voice);
}

// `v` must not be null. Callers change the voice first, so the entry holds its state after the
// call.
void RecordingAudioBackend::Record(std::string op, int voice, const Voice* v, std::string text) {
    AudioCall c;
    c.op = std::move(op);
    c.voice = voice;
    c.clip = VoiceClip(voice);
    c.loop = v->loop;
    c.volume = v->volume;
    c.text = std::move(text);
    calls.push_back(std::move(c));
}
