// JsonlAnalytics: analytics kept on this machine, one JSON object a line in events.jsonl.
// Nothing leaves the machine. Every event is written through at once, so a killed game loses
// none; past the size limit the file becomes events.1.jsonl (replacing the one before) and a
// new one starts, so the folder never holds more than about twice the limit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/Analytics.h"

class JsonlAnalytics final : public AnalyticsService {
public:
    static constexpr std::uintmax_t kMaxBytes = 4u << 20;

    explicit JsonlAnalytics(std::string path, std::uintmax_t maxBytes = kMaxBytes);
    ~JsonlAnalytics() override;
    JsonlAnalytics(const JsonlAnalytics&) = delete;
    JsonlAnalytics& operator=(const JsonlAnalytics&) = delete;

    void LogEvent(const std::string& name, const AnalyticsParams& params) override;
    void LogEvent(const std::string& name, const std::string& parameterText) override;
    void Flush() override;

    const std::string& Path() const { return path; }
    // The earlier file a rotation keeps.
    std::string RotatedPath() const;

private:
    void Append(const std::string& line);
    bool Open();

    std::string path;
    std::uintmax_t maxBytes;
    std::FILE* file = nullptr;
    std::uintmax_t size = 0;
    bool failed = false;  // said once that the file cannot be written
};
