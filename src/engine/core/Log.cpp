#include "engine/core/Log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

namespace {
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}

// Lines may come from a helper thread (the audio device opens on one), so writers, captures
// and the routing below take turns.
std::mutex& Lock() {
    static std::mutex m;
    return m;
}

// The configured log. Null loggers mean "not configured": everything goes to spdlog's
// default console logger, which is what tests and tools have always seen.
struct Routing {
    bool enabled = true;  // console on (SetConsoleEnabled)
    bool verbose = false;
    std::shared_ptr<spdlog::logger> file;     // the file only (may have no sink)
    std::shared_ptr<spdlog::logger> console;  // the console only
    // The file could not be written (a full disk): it is left alone for the rest of the run.
    std::atomic<bool> fileFailed = false;
    std::string fileError;
};
Routing& Route() {
    static Routing r;
    return r;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            break;
    }
    return spdlog::level::err;
}

void ResetLocked() {
    Routing& r = Route();
    if (r.file) r.file->flush();
    r.file.reset();
    r.console.reset();
    r.verbose = false;
    r.fileFailed = false;
    r.fileError.clear();
}

void Emit(LogLevel level, std::string_view msg, bool alert) {
    Routing& r = Route();
    const auto spd = ToSpd(level);
    if (!r.file) {
        if (r.enabled) spdlog::default_logger_raw()->log(spd, "{}", msg);
        return;
    }
    if (!r.fileFailed) r.file->log(spd, "{}", msg);
    if (r.enabled && (alert || r.verbose)) r.console->log(spd, "{}", msg);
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
    std::lock_guard lock(Lock());
    Route().enabled = enabled;
}

void Write(LogLevel level, std::string_view msg) {
    std::lock_guard lock(Lock());
    for (LogCapture* c : Captures()) c->lines.push_back({level, std::string(msg), false});
    Emit(level, msg, false);
}

void Alert(LogLevel level, std::string_view msg) {
    std::lock_guard lock(Lock());
    for (LogCapture* c : Captures()) c->lines.push_back({level, std::string(msg), true});
    Emit(level, msg, true);
}

bool Configure(const LogSetup& setup, std::string* error) {
    std::lock_guard lock(Lock());
    ResetLocked();
    Routing& r = Route();
    r.verbose = setup.verbose;
    auto consoleSink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    // The console speaks to a person: no timestamps, the level only when it is not news.
    consoleSink->set_pattern(setup.verbose ? "[%H:%M:%S.%e] [%^%l%$] %v" : "carhop: %v");
    r.console = std::make_shared<spdlog::logger>("carhop-console", consoleSink);
    r.file = std::make_shared<spdlog::logger>("carhop");
    if (setup.filePath.empty()) return true;
    try {
        std::error_code ec;
        const std::filesystem::path parent = std::filesystem::path(setup.filePath).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        auto fileSink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            setup.filePath, setup.maxFileBytes, setup.maxFiles);
        fileSink->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        r.file->sinks().push_back(fileSink);
        // A crash must not eat the last lines; they are few enough to flush each one.
        r.file->flush_on(spdlog::level::info);
        // The library's own report ("LOG ERROR #0001 ... No space left on device") would
        // reach the player on every line. The log is for later reading; a disk too full for it
        // stops it quietly (said once with --verbose), and the game plays on.
        r.file->set_error_handler([](const std::string& what) {
            Routing& route = Route();
            if (route.fileFailed.exchange(true)) return;
            route.fileError = what;
            if (route.verbose && route.enabled && route.console)
                route.console->warn("Log: stopped writing the log file ({})", what);
        });
    } catch (const spdlog::spdlog_ex& e) {
        if (error) *error = e.what();
        return false;
    }
    return true;
}

void Reset() {
    std::lock_guard lock(Lock());
    ResetLocked();
}

std::string DefaultFilePath() {
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x)
        return std::string(x) + "/carhop/carhop.log";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/state/carhop/carhop.log";
    return ".carhop/carhop.log";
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

int LogCapture::AlertCount() const {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const LogLine& l) { return l.alert; }));
}
