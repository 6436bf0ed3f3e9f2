// CommandLine: reads carhop's options into AppOptions and refuses bad ones in one short line
// that names the option, what was given and what it takes, with exit status 2 (the same as
// bad content). Ranges are given in plain numbers; nothing is clamped or wrapped silently.
#pragma once

#include <optional>
#include <string>

#include "app/AppOptions.h"

struct CommandLineResult {
    std::optional<int> exitStatus;  // set: print message and exit with it (help: 0, bad: 2)
    std::string message;            // help text, or the one line about the bad value
};

CommandLineResult ParseCommandLine(int argc, char** argv, AppOptions& options);

// carhop.6 in roff, listing exactly the options ParseCommandLine takes, with --help's texts.
std::string ManPage();

// The largest values the options take; the frame cap of a bot run follows from kMaxLevels.
inline constexpr long long kMaxFrames = 100'000'000;  // about 19 days of frames at 60 Hz
inline constexpr int kMaxLevels = 1000;
inline constexpr int kHeadlessFrames = 600;  // headless without the bot and without --frames
inline constexpr int kMinWindowSide = 64;
inline constexpr int kMaxWindowSide = 8192;
