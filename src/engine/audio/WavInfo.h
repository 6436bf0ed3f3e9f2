// WavInfo: the format and length of a RIFF/WAVE file, read from its header chunks only.
//
// The recording backend uses it to know how long a clip plays without decoding it, and the
// content checks use it to hold the shipped sounds to their format.
#pragma once

#include <string>

struct WavInfo {
    int format = 0;  // 1 PCM, 3 float, 0xFFFE extensible
    int channels = 0;
    int sampleRate = 0;  // frames per second
    int bitsPerSample = 0;
    long long frames = 0;  // sample frames of the data chunk (clamped to the file)
    float seconds = 0.0f;

    // Reads the header of path; false with a reason when it is missing or not a usable WAV.
    static bool Read(const std::string& path, WavInfo& out, std::string* error);
};
