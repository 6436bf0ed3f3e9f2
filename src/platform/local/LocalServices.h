// The services of a desktop run.
//
// - XdgUrlOpener hands addresses to the desktop's opener, xdg-open, started without a shell
//   with the address as one argument (never parsed by anything but the opener itself).
// - RouteNetwork: reachable while a network interface is up with a default route, read from
//   /proc/net and /sys/class/net at most every two seconds of real time.
// - OfflineNetwork: never reachable (the --offline option).
// - LogAnalytics writes every event to the game log; JsonlAnalytics (JsonlAnalytics.h) keeps
//   them in events.jsonl of the state folder.
// - DesktopNotifications (DesktopNotifications.h): reminders kept in the save, posted through
//   libnotify.
// - LocalCrashReports: once told to, ends a run that throws past the game with a report
//   (what was thrown and a symbolised backtrace) in the XDG state directory, and prints its
//   path.
// Ads, consent and the store review of a desktop run are drawn by the game itself (the house
// services of src/game/services, which the app adds).
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/Services.h"

class XdgUrlOpener final : public UrlOpener {
protected:
    bool Launch(const std::string& url) override;
};

class RouteNetwork final : public Network {
public:
    NetworkReachability Reachability() override;
    // The uncached check against a proc and sys tree: an IPv4 or IPv6 default route whose
    // interface is up.
    static bool HasDefaultRoute(const std::string& procNet = "/proc/net",
                                const std::string& sysClassNet = "/sys/class/net");

    static constexpr std::chrono::seconds kCacheTime{2};

private:
    bool checked = false;
    bool reachable = false;
    std::chrono::steady_clock::time_point checkedAt;
};

class OfflineNetwork final : public Network {
public:
    NetworkReachability Reachability() override { return NetworkReachability::NotReachable; }
};

class LogAnalytics final : public AnalyticsService {
public:
    void LogEvent(const std::string& name, const AnalyticsParams& params) override;
    void LogEvent(const std::string& name, const std::string& parameterText) override;
    void Flush() override {}
};

class LocalCrashReports final : public CrashReportService {
public:
    void CheckDependencies(std::function<void(DependencyStatus)> done) override;
    void SetUncaughtExceptionsFatal(bool fatal) override;
    bool UncaughtExceptionsFatal() const override { return fatal; }

    // $XDG_STATE_HOME/carhop, else ~/.local/state/carhop.
    static std::string StateDir();
    // Writes one report into StateDir(); its path, or empty when it could not be written.
    static std::string WriteReport(const std::string& what, const std::string& trace);
    // A report also keeps a copy of the run's recording: flushRecording writes what is
    // buffered and names the file. Null: none.
    static void KeepBesideReports(std::function<std::string()> flushRecording);

private:
    bool fatal = false;
};

// Everything a desktop run installs. With a save file the reminders are kept in it; with a
// state folder the analytics go to its events.jsonl (otherwise to the log).
Services::Set LocalServices(bool offline, const std::string& savePath = "",
                            const std::string& stateDir = "");
