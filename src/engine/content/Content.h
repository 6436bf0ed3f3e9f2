// The content root and the files under it: every loader reads its JSON through ParseFile, so
// every file is found, read and parsed (and fails) the same way.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

struct NodeSource {
    std::shared_ptr<const nlohmann::json> desc;  // points into its parsed file
    std::string file;
};

namespace Content {
void SetRoot(std::string dir);
const std::string& Root();
std::string PathOf(const std::string& relative);
// Reads and parses a JSON file of the content; null and a message on failure. Safe to call
// off the main thread.
std::shared_ptr<const nlohmann::json> ParseFile(const std::string& relative, std::string* error);
// The same checks and parse for text already in memory; label names it in the message.
std::shared_ptr<const nlohmann::json> ParseText(std::string_view text, const std::string& label,
                                                std::string* error);
// How deep arrays and objects nest in text, counting no further than just past limit.
int NestingDepth(std::string_view text, int limit);
// Whether a parsed document's arrays and objects nest deeper than limit.
bool DeeperThan(const nlohmann::json& doc, int limit);
// A template file, parsed once and kept.
std::shared_ptr<const NodeSource> LoadTemplate(const std::string& relative, std::string* error);
void ClearTemplateCache();
// True once per template file (until it is forgotten or the cache cleared): whoever gets
// true builds it on trial, so a template that names itself is checked only once.
bool ClaimTemplateCheck(const std::string& relative);
void ForgetTemplateCheck(const std::string& relative);
}  // namespace Content
