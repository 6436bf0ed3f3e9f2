// Log: the game's one diagnostic channel, written through spdlog.
//
// Messages are plain strings; format them with fmt::format at the call site. Tests attach a
// LogCapture to read what was written without touching the console. Writing is safe from any
// thread; a capture is read on the thread that made it, once the writers are done.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

namespace Log {
void Info(std::string_view msg);
void Warning(std::string_view msg);
void Error(std::string_view msg);
void Write(LogLevel level, std::string_view msg);
// Silences console output (tests and benchmarks); captures still see every line.
void SetConsoleEnabled(bool enabled);
}  // namespace Log

struct LogLine {
    LogLevel level;
    std::string text;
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
    void Clear() { lines.clear(); }

private:
    friend void Log::Write(LogLevel, std::string_view);
    std::vector<LogLine> lines;
};
