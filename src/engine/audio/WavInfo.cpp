/*
 * Walks the chunks of a RIFF/WAVE file up to the sample data and works out the length from that
 * chunk's size, without reading a sample. The format chunk has to come first, because its block
 * size is what turns bytes into frames. Failures return through Fail, which fills the optional
 * error text; `out` may then hold the fields parsed so far.
 */
#include "engine/audio/WavInfo.h"

#include <cstdint>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

namespace {
// Built byte by byte, lowest first, so the host's byte order and alignment do not matter: 44 AC 00
// 00 (hex) gives 44100.
std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}
}  // namespace

bool WavInfo::Read(const std::string& path, WavInfo& out, std::string* error) {
    out = WavInfo{};
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, fmt::format("cannot open {}", path));
    in.seekg(0, std::ios::end);
    const long long fileSize = static_cast<long long>(in.tellg());
    in.seekg(0);
    unsigned char head[12];
    if (fileSize < 12 || !in.read(reinterpret_cast<char*>(head), 12))
        return Fail(error, fmt::format("{} is too short to be a WAV file", path));
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return Fail(error, fmt::format("{} is not a RIFF/WAVE file", path));

    bool haveFormat = false;
    int blockAlign = 0;
    long long pos = 12;
    // Chunks are walked by their declared sizes; a size running past the end stops the walk.
    while (pos + 8 <= fileSize) {
        unsigned char ch[8];
        in.seekg(pos);
        if (!in.read(reinterpret_cast<char*>(ch), 8)) break;
        // Held in 64 bits so that adding a size near 4 GB to the position cannot overflow.
        const long long size = U32(ch + 4);
        const long long body = pos + 8;
        if (std::memcmp(ch, "fmt ", 4) == 0) {
            unsigned char f[16];
            // Only the first 16 bytes are needed; the rest of a longer format chunk is skipped by
            // its size.
            if (size < 16 || !in.read(reinterpret_cast<char*>(f), 16))
                return Fail(error, fmt::format("{}: the format chunk is too short", path));
            out.format = U16(f);
            out.channels = U16(f + 2);
            out.sampleRate = static_cast<int>(U32(f + 4));
            blockAlign = U16(f + 12);
            out.bitsPerSample = U16(f + 14);
            haveFormat = true;
        } else if (std::memcmp(ch, "data", 4) == 0) {
            if (!haveFormat)
                return Fail(error, fmt::format("{}: data comes before the format", path));
            // blockAlign and sampleRate are divisors below, so zero has to be refused here.
            if (out.channels < 1 || out.channels > 8 || out.sampleRate < 1 ||
                out.sampleRate > 384000 || blockAlign < 1)
                return Fail(error, fmt::format("{}: unusable format ({} channels, {} Hz)", path,
                                               out.channels, out.sampleRate));
            if (out.format != 1 && out.format != 3 && out.format != 0xFFFE)
                return Fail(error, fmt::format("{}: compressed WAV (format {}) is not supported",
                                               path, out.format));
            // The declared size may exceed what the file holds: 1000 declared with 400 bytes left
            // and a block of 4 gives 100 frames.
            const long long available = std::min(size, fileSize - body);
            out.frames = available / blockAlign;
            out.seconds = static_cast<float>(static_cast<double>(out.frames) / out.sampleRate);
            return true;
        }
        // A chunk of 5 bytes takes up 6. The position grows by at least 8 each time, so even empty
        // chunks cannot stall the loop.
        pos = body + size + (size & 1);  // chunks are padded to an even size
    }
    return Fail(error, fmt::format("{}: no {} chunk", path, haveFormat ? "data" : "format"));
}
