#include "engine/core/Log.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

namespace {
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}
// Lines may come from a helper thread (the audio device opens on one), so writers and
// captures take turns.
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
bool& ConsoleEnabled() {
    static bool enabled = true;
    return enabled;
}
}  // namespace

namespace Log {
void Info(std::string_view msg) {
    Write(LogLevel::Info, msg);
}
void Warning(std::string_view msg) {
    Write(LogLevel::Warning, msg);
}
void Error(std::string_view msg) {
    Write(LogLevel::Error, msg);
}
void SetConsoleEnabled(bool enabled) {
    ConsoleEnabled() = enabled;
}

void Write(LogLevel level, std::string_view msg) {
    std::lock_guard lock(Lock());
    for (LogCapture* c : Captures()) c->lines.push_back({level, std::string(msg)});
    if (!ConsoleEnabled()) return;
    switch (level) {
        case LogLevel::Info:
            spdlog::info("{}", msg);
            break;
        case LogLevel::Warning:
            spdlog::warn("{}", msg);
            break;
        case LogLevel::Error:
            spdlog::error("{}", msg);
            break;
    }
}
}  // namespace Log

LogCapture::LogCapture() {
    std::lock_guard lock(Lock());
    Captures().push_back(this);
}
LogCapture::~LogCapture() {
    std::lock_guard lock(Lock());
    std::erase(Captures(), this);
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

int LogCapture::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) {
        return l.text.find(text) != std::string::npos;
    }));
}

int LogCapture::ErrorCount() const {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [](const LogLine& l) { return l.level == LogLevel::Error; }));
}
