// AnalyticsService: named events with optional parameters, buffered until Flush.
#pragma once

#include <map>
#include <string>
#include <variant>

using AnalyticsValue = std::variant<std::string, bool>;
using AnalyticsParams = std::map<std::string, AnalyticsValue>;

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void LogEvent(const std::string& name, const AnalyticsParams& params = {}) = 0;
    // An event with one free-form parameter text.
    virtual void LogEvent(const std::string& name, const std::string& parameterText) = 0;
    // Sends what is buffered now.
    virtual void Flush() = 0;
};
