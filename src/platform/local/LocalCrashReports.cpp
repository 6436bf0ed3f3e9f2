// Crash reports of a desktop run: an uncaught exception ends the run with a report in the
// state directory, so a player can hand it over and we see where it came from.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <typeinfo>

#include <fmt/format.h>
#include <boost/stacktrace.hpp>

#include "engine/core/Log.h"
#include "platform/local/LocalServices.h"

namespace {
// Set when SetUncaughtExceptionsFatal(true) swaps in WriteReportAndAbort, and put back when it is
// turned off.
std::terminate_handler previousHandler = nullptr;

std::string DescribeCurrentException() {
    std::exception_ptr e = std::current_exception();
    // std::terminate can run with nothing thrown, for example when a joinable std::thread is
    // destroyed.
    if (!e) return "std::terminate called without an exception";
    try {
        // Rethrowing is how the type is recovered from an exception_ptr; the text is copied into
        // the string while the exception is still alive.
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return fmt::format("uncaught exception: {}", ex.what());
    } catch (...) {
        return "uncaught exception of a type not derived from std::exception";
    }
}

// Runs as the terminate handler, which must not return, so it ends in abort whether or not a
// report was written.
[[noreturn]] void WriteReportAndAbort() {
    const std::string what = DescribeCurrentException();
    std::ostringstream trace;
    trace << boost::stacktrace::stacktrace();
    const std::string path = LocalCrashReports::WriteReport(what, trace.str());
    if (!path.empty())
        std::fprintf(stderr, "carhop: crashed (%s); report written to %s\n", what.c_str(),
                     path.c_str());
    else
        std::fprintf(stderr, "carhop: crashed (%s); no report could be written:\n%s\n",
                     what.c_str(), trace.str().c_str());
    std::abort();
}
}  // namespace

namespace {
std::function<std::string()>& RecordingSlot() {
    static std::function<std::string()> slot;
    return slot;
}
}  // namespace

std::string LocalCrashReports::StateDir() {
    // A variable set to an empty string counts as unset, so an empty XDG_STATE_HOME falls through
    // to HOME.
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) return std::string(x) + "/carhop";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/state/carhop";
    return ".carhop-state";
}

std::string LocalCrashReports::WriteReport(const std::string& what, const std::string& trace) {
    namespace fs = std::filesystem;
    // With ec a failed create_directories does not throw; it shows up as the failed open below.
    std::error_code ec;
    const fs::path dir = StateDir();
    fs::create_directories(dir, ec);
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    // The pid keeps apart runs that crash in the same second: time 0 and pid 42 give
    // crash-19700101-000000-42.txt.
    const fs::path file = dir / fmt::format("crash-{}-{}.txt", stamp, static_cast<long>(getpid()));
    std::ofstream out(file);
    if (!out) return {};
    out << "carhop crash report\n" << what << "\n\nbacktrace:\n" << trace;
    out.close();
    // Closing flushes the buffer, so a full disk may only show here.
    if (!out) return {};
    // The run's recording beside the report: the crash can be played again.
    if (RecordingSlot()) {
        // The report is already closed, so a failed copy loses only the recording and the path is
        // still returned.
        const std::string recording = RecordingSlot()();
        fs::path kept = file;
        kept.replace_extension(".carhop-rec");
        if (!recording.empty())
            fs::copy_file(recording, kept, fs::copy_options::overwrite_existing, ec);
    }
    return file.string();
}

void LocalCrashReports::KeepBesideReports(std::function<std::string()> flushRecording) {
    RecordingSlot() = std::move(flushRecording);
}

void LocalCrashReports::CheckDependencies(std::function<void(DependencyStatus)> done) {
    // Everything the report needs is linked into the game itself.
    if (done) done(DependencyStatus::Available);
}

void LocalCrashReports::SetUncaughtExceptionsFatal(bool f) {
    // Installing twice would save WriteReportAndAbort as its own predecessor, and the earlier
    // handler could not be restored.
    if (f == fatal) return;
    fatal = f;
    if (fatal) {
        previousHandler = std::set_terminate(WriteReportAndAbort);
        Log::Info(fmt::format("Crash reports go to {}", StateDir()));
    } else {
        std::set_terminate(previousHandler);
    }
}
