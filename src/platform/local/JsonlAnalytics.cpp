#include "platform/local/JsonlAnalytics.h"

#include <fmt/format.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Log.h"
#include "platform/Clock.h"

namespace fs = std::filesystem;

namespace {
nlohmann::json Line(const std::string& name) {
    return {{"time", Clock::Shared().Now()}, {"event", name}};
}

bool EndsWithNewline(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return true;  // nothing to mend that can be read
    int last = '\n';
    if (std::fseek(f, -1, SEEK_END) == 0) last = std::fgetc(f);
    std::fclose(f);
    return last == '\n';
}
}  // namespace

JsonlAnalytics::JsonlAnalytics(std::string p, std::uintmax_t limit)
    : path(std::move(p)), maxBytes(limit) {}

JsonlAnalytics::~JsonlAnalytics() {
    if (file) std::fclose(file);
}

// Puts ".1" before the extension, in the same folder: logs/events.jsonl gives logs/events.1.jsonl.
std::string JsonlAnalytics::RotatedPath() const {
    fs::path p(path);
    return (p.parent_path() / (p.stem().string() + ".1" + p.extension().string())).string();
}

bool JsonlAnalytics::Open() {
    if (file) return true;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    file = std::fopen(path.c_str(), "ab");
    if (!file) {
        if (!failed)
            Log::Warning(fmt::format("Analytics: cannot write {}; events are not kept", path));
        failed = true;
        return false;
    }
    const auto existing = fs::file_size(path, ec);
    size = ec ? 0 : existing;
    // A run killed in the middle of a line leaves it torn; the next event starts a line of
    // its own so that it parses, and only the torn one is lost to a reader.
    if (size > 0 && !EndsWithNewline(path)) {
        if (std::fputc('\n', file) != EOF && std::fflush(file) == 0) ++size;
    }
    return true;
}

void JsonlAnalytics::Append(const std::string& line) {
    if (!Open()) return;
    // The 1 is the newline. With a limit of 100 and 90 bytes present, a line of 9 still fits (100)
    // and one of 10 rotates (101). An empty file is never rotated, so a line longer than the limit
    // is written whole.
    if (size > 0 && size + line.size() + 1 > maxBytes) {
        std::fclose(file);
        file = nullptr;
        std::error_code ec;
        fs::rename(path, RotatedPath(), ec);
        if (ec)
            Log::Warning(fmt::format("Analytics: cannot rotate {} ({}); starting it afresh", path,
                                     ec.message()));
        // Whether or not the old lines moved aside, the file starts empty: it must not grow
        // without end.
        file = std::fopen(path.c_str(), ec ? "wb" : "ab");
        size = 0;
        if (!file) {
            failed = true;
            return;
        }
    }
    const bool ok = std::fwrite(line.data(), 1, line.size(), file) == line.size() &&
                    std::fputc('\n', file) != EOF && std::fflush(file) == 0;
    if (!ok && !failed) Log::Warning(fmt::format("Analytics: writing {} failed", path));
    failed = failed || !ok;
    size += line.size() + 1;
}

void JsonlAnalytics::LogEvent(const std::string& name, const AnalyticsParams& params) {
    nlohmann::json j = Line(name);
    // An event without parameters is written without the key, as the docs show it.
    if (params.empty()) {
        Append(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        return;
    }
    nlohmann::json& ps = j["params"] = nlohmann::json::object();
    for (const auto& [key, value] : params) {
        if (const bool* b = std::get_if<bool>(&value))
            ps[key] = *b;
        else
            ps[key] = std::get<std::string>(value);
    }
    Append(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void JsonlAnalytics::LogEvent(const std::string& name, const std::string& parameterText) {
    nlohmann::json j = Line(name);
    j["parameters"] = parameterText;
    Append(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void JsonlAnalytics::Flush() {
    if (file) std::fflush(file);
}
