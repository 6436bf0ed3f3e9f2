// Small helpers for audio tests: WAV files written on the spot and a throwaway content root.
#pragma once

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/content/SceneLoader.h"

namespace testwav {

// Appends the low byte first, as RIFF requires, whatever the byte order of the host: 22050 is
// 0x5622 and becomes 22 56 00 00.
inline void PutU32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
inline void PutU16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xff));
    b.push_back(static_cast<char>(v >> 8));
}

// Tests fill this by position, as in Format{2, 44100, 16, 1}, so the order of the fields must
// stay. Tag 1 means PCM.
struct Format {
    int channels = 1;
    int rate = 22050;
    int bits = 16;
    int formatTag = 1;
};

// A PCM tone of the given length. extraChunk (id + body) goes between "fmt " and "data".
inline std::string WavBytes(float seconds, Format f = {}, const std::string& extraId = "",
                            const std::string& extraBody = "") {
    // Bytes per frame over all channels: stereo at 16 bits gives 2 * 16 / 8 = 4.
    const int block = f.channels * f.bits / 8;
    // Rounded to whole frames: 0.05 s at 22050 Hz is 1102.5 and becomes 1103.
    const auto frames =
        static_cast<std::uint32_t>(std::lround(seconds * static_cast<float>(f.rate)));
    std::string data;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto s = static_cast<std::int16_t>(8000.0 * std::sin(i * 0.1));
        for (int c = 0; c < f.channels; ++c) {
            if (f.bits == 16)
                PutU16(data, static_cast<std::uint16_t>(s));
            else
                data.push_back(static_cast<char>(s >> 8));
        }
    }
    std::string body = "WAVE";
    body += "fmt ";
    // Size of the format body written next: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
    PutU32(body, 16);
    PutU16(body, static_cast<std::uint16_t>(f.formatTag));
    PutU16(body, static_cast<std::uint16_t>(f.channels));
    PutU32(body, static_cast<std::uint32_t>(f.rate));
    PutU32(body, static_cast<std::uint32_t>(f.rate * block));
    PutU16(body, static_cast<std::uint16_t>(block));
    PutU16(body, static_cast<std::uint16_t>(f.bits));
    if (!extraId.empty()) {
        body += extraId;
        PutU32(body, static_cast<std::uint32_t>(extraBody.size()));
        body += extraBody;
        // RIFF chunks start at even offsets. The pad byte is not part of the size: "abc" is
        // written as size 3 and takes 4 bytes.
        if (extraBody.size() & 1) body.push_back('\0');
    }
    body += "data";
    PutU32(body, static_cast<std::uint32_t>(data.size()));
    body += data;
    std::string out = "RIFF";
    // Counts all that follows this field, "WAVE" included. Without an extra chunk that is 36 bytes
    // plus the samples.
    PutU32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps newline bytes as they are. The temporary stream closes at the end of the
    // statement, so the file is complete when a test reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh content root for one test; the previous root comes back afterwards.
class TempContent {
public:
    TempContent() : previous(Content::Root()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "carhop-audio-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer. If it throws, the
        // content root has not been touched yet.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
        Content::SetRoot(root.string());
    }
    ~TempContent() {
        Content::SetRoot(previous);
        std::error_code ec;
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::filesystem::remove_all(root, ec);
    }
    // A copy would restore the root and delete the same directory a second time.
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    void Wav(const std::string& rel, float seconds, Format f = {}) {
        WriteFile(root / rel, WavBytes(seconds, f));
    }
    void File(const std::string& rel, const std::string& bytes) { WriteFile(root / rel, bytes); }
    std::string Path(const std::string& rel) const { return (root / rel).string(); }

    std::filesystem::path root;

private:
    std::string previous;
};

}  // namespace testwav
