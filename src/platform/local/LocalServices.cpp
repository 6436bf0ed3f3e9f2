/*
 * Picks the concrete services for a desktop run and returns them as one set of owning pointers.
 * The arguments only steer the choice: offline selects the network, an empty state folder sends
 * analytics to the log, and an empty save path leaves notifications unset. The rest of the code
 * here formats analytics events as single log messages.
 */
#include "platform/local/LocalServices.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "platform/local/DesktopNotifications.h"
#include "platform/local/JsonlAnalytics.h"

namespace {
std::string Text(const AnalyticsValue& v) {
    // A value is either a bool or a string, so once bool is ruled out the get below cannot throw.
    if (const bool* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    return std::get<std::string>(v);
}
}  // namespace

void LogAnalytics::LogEvent(const std::string& name, const AnalyticsParams& params) {
    std::string line = "Analytics event " + name;
    for (const auto& [key, value] : params) line += fmt::format(" {}={}", key, Text(value));
    Log::Info(line);
}

void LogAnalytics::LogEvent(const std::string& name, const std::string& parameterText) {
    Log::Info(fmt::format("Analytics event {} {}", name, parameterText));
}

Services::Set LocalServices(bool offline, const std::string& savePath,
                            const std::string& stateDir) {
    Services::Set s;
    s.url = std::make_unique<XdgUrlOpener>();
    if (offline)
        s.net = std::make_unique<OfflineNetwork>();
    else
        s.net = std::make_unique<RouteNetwork>();
    if (stateDir.empty())
        s.analytics = std::make_unique<LogAnalytics>();
    else
        s.analytics = std::make_unique<JsonlAnalytics>(stateDir + "/events.jsonl");
    if (!savePath.empty())
        s.notifications = std::make_unique<DesktopNotifications>(
            savePath, &DesktopNotifications::PostWithLibnotify);
    s.crashReports = std::make_unique<LocalCrashReports>();
    return s;
}
