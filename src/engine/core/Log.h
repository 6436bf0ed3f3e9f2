// Log: the game's one diagnostic channel, written through spdlog.
//
// Two kinds of line go through it. Most are diagnostics (what a behaviour did, a content
// oddity): they belong in the log file, at their level, and stay off the console. A few are
// alerts, things the person at the keyboard must know or act on (progress will not be saved,
// a damaged file was moved aside, there is no sound device): those reach the console too.
//
// - Until Configure runs (tests, benchmarks, tools) every line goes to the console, as it
//   always did; SetConsoleEnabled(false) silences that.
// - After Configure the rotating file keeps every line; the console shows alerts only, or
//   everything when verbose.
//
// Messages are plain strings; format them with fmt::format at the call site. Tests attach a
// LogCapture to read what was written without touching the console. Writing is safe from any
// thread; a capture is read on the thread that made it, once the writers are done.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

struct LogSetup {
    std::string filePath;  // empty: no file
    bool verbose = false;  // every line on the console, not only alerts
    std::size_t maxFileBytes = 2 * 1024 * 1024;
    std::size_t maxFiles = 3;  // carhop.log plus carhop.1.log, carhop.2.log, ...
};

namespace Log {
void Info(std::string_view msg);
void Warning(std::string_view msg);
void Error(std::string_view msg);
void Write(LogLevel level, std::string_view msg);
// A line the player or operator must see: written like any other, and shown on the console
// even without verbose. Keep these rare and say in them what it means for the player.
void Alert(LogLevel level, std::string_view msg);

// Sends the log to the file of setup (creating its folder) and filters the console. False,
// with *error set, when the file cannot be written; the console still gets the alerts.
bool Configure(const LogSetup& setup, std::string* error);
// Back to the unconfigured console-only log; flushes and closes the file.
void Reset();
// $XDG_STATE_HOME/carhop/carhop.log, falling back to ~/.local/state/carhop/carhop.log.
std::string DefaultFilePath();

// Silences console output (tests and benchmarks); captures and the file still see every line.
void SetConsoleEnabled(bool enabled);
}  // namespace Log

struct LogLine {
    LogLevel level;
    std::string text;
    bool alert = false;
};

// Records every line written while it lives. Captures nest; each sees all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines; }
    bool Contains(std::string_view text) const;  // any line containing text
    int Count(std::string_view text) const;
    int ErrorCount() const;
    int AlertCount() const;
    void Clear() { lines.clear(); }

private:
    friend void Log::Write(LogLevel, std::string_view);
    friend void Log::Alert(LogLevel, std::string_view);
    std::vector<LogLine> lines;
};
