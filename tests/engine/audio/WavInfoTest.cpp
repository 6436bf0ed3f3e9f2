/*
 * Checks WavInfo::Read against WAV files built byte by byte in a temporary directory, and then
 * against the sounds shipped with the game. Good files must yield their channels, rate, bits and
 * length; bad ones must return false with a reason in the error text. The tables pair WavBytes
 * output with the expected result, and the last test holds the real files to limits on format,
 * length and total size.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestWav.h"
#include "engine/audio/WavInfo.h"

namespace {

using testwav::Format;
using testwav::TempContent;
using testwav::WavBytes;

TEST(WavInfo, ReadsFormatAndLength) {
    TempContent dir;
    struct Case {
        const char* name;
        // A std::string, since WAV data contains zero bytes that would end a C string early.
        std::string bytes;
        int channels, rate, bits;
        float seconds;
    } cases[] = {
        {"mono.wav", WavBytes(0.5f), 1, 22050, 16, 0.5f},
        {"stereo.wav", WavBytes(0.25f, Format{2, 44100, 16, 1}), 2, 44100, 16, 0.25f},
        {"eight.wav", WavBytes(1.0f, Format{1, 8000, 8, 1}), 1, 8000, 8, 1.0f},
        // an odd-sized chunk before the data is padded to an even size
        {"list.wav", WavBytes(0.1f, Format{}, "LIST", "abc"), 1, 22050, 16, 0.1f},
    };
    for (const Case& c : cases) {
        dir.File(c.name, c.bytes);
        // Made new for each case, so a field that Read leaves unset cannot pass with the value of
        // the case before.
        WavInfo info;
        std::string error;
        ASSERT_TRUE(WavInfo::Read(dir.Path(c.name), info, &error)) << c.name << ": " << error;
        EXPECT_EQ(info.channels, c.channels) << c.name;
        EXPECT_EQ(info.sampleRate, c.rate) << c.name;
        EXPECT_EQ(info.bitsPerSample, c.bits) << c.name;
        EXPECT_NEAR(info.seconds, c.seconds, 1e-3) << c.name;
    }
}

TEST(WavInfo, TruncatedDataIsMeasuredByWhatIsThere) {
    TempContent dir;
    std::string bytes = WavBytes(1.0f);
    bytes.resize(bytes.size() - 22050);  // half the samples are gone, the header says 1 s
    dir.File("cut.wav", bytes);
    WavInfo info;
    // The error pointer may be null when the caller does not want the text.
    ASSERT_TRUE(WavInfo::Read(dir.Path("cut.wav"), info, nullptr));
    // The length must come from the bytes present: 22050 bytes remain, which is 11025 samples of 2
    // bytes, or 0.5 s at 22050 Hz.
    EXPECT_NEAR(info.seconds, 0.5f, 1e-3);
}

TEST(WavInfo, RejectsWhatIsNotAUsableWav) {
    TempContent dir;
    std::string noData = WavBytes(0.1f);
    // 12 bytes for "RIFF", size and "WAVE", 8 for the chunk's id and size, 16 for its body: 36
    // bytes, ending just before "data".
    noData.resize(12 + 8 + 16);  // RIFF header and format only
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes; converted from a plain literal, the string would end at
    // the first one, after 5 bytes.
    const std::string dataFirst = "RIFF\x24\0\0\0WAVEdata\x04\0\0\0abcd"s;
    // Each row breaks one thing. The plain text is 25 bytes long, so it gets past the length check
    // and fails on the missing RIFF mark; format tag 2 stands for a compressed format.
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty.wav", "", "too short"},
        {"text.wav", "hello, this is plain text", "not a RIFF/WAVE"},
        {"adpcm.wav", WavBytes(0.1f, Format{1, 22050, 16, 2}), "compressed"},
        {"zero-rate.wav", WavBytes(0.0f, Format{1, 0, 16, 1}), "unusable format"},
        {"no-data.wav", noData, "no data chunk"},
        {"data-first.wav", dataFirst, "data comes before the format"},
    };
    for (const Case& c : cases) {
        dir.File(c.name, c.bytes);
        WavInfo info;
        std::string error;
        EXPECT_FALSE(WavInfo::Read(dir.Path(c.name), info, &error)) << c.name;
        // Only a fragment of the message is compared, so the wording around it may change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    WavInfo info;
    EXPECT_FALSE(WavInfo::Read(dir.Path("missing.wav"), info, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// The shipped sounds, held to the format the generator promises.
TEST(WavInfo, ShippedSoundsAreSmallMono16Bit) {
    const std::filesystem::path dir = std::filesystem::path(CARHOP_CONTENT_DIR) / "audio";
    const char* effects[] = {"click",  "tick",       "pop",          "menu_select",   "play",
                             "error",  "coin",       "reward",       "cash_register", "card_beep",
                             "ding",   "oven_ding",  "notification", "unlock",        "success",
                             "win",    "whoosh",     "drop",         "plop",          "pour",
                             "sizzle", "car_arrive", "car_brake",    "car_horn"};
    std::uintmax_t total = 0;
    // ASSERT_TRUE returns from this lambda only: after an unreadable sound the remaining ones are
    // still checked, but its size is missing from total.
    auto check = [&](const std::string& name, float minSeconds, float maxSeconds) {
        const auto path = dir / (name + ".wav");
        WavInfo info;
        std::string error;
        ASSERT_TRUE(WavInfo::Read(path.string(), info, &error)) << error;
        EXPECT_EQ(info.format, 1) << name;
        EXPECT_EQ(info.channels, 1) << name;
        EXPECT_EQ(info.bitsPerSample, 16) << name;
        EXPECT_EQ(info.sampleRate, 22050) << name;
        EXPECT_GE(info.seconds, minSeconds) << name;
        EXPECT_LE(info.seconds, maxSeconds) << name;
        total += std::filesystem::file_size(path);
    };
    for (const char* e : effects) check(e, 0.01f, 3.0f);
    check("music_menu", 8.0f, 16.0f);
    check("music_game", 8.0f, 16.0f);
    // 3 MiB. At 22050 Hz, 16 bit, mono, a second takes 44100 bytes, so this leaves room for about
    // 71 s of sound in all.
    EXPECT_LT(total, 3u * 1024 * 1024);
}

}  // namespace
