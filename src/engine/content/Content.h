// The content root and the files under it: every loader reads its JSON through ParseFile, so
// every file is found, read and parsed (and fails) the same way.
#pragma once

#include <memory>
#include <string>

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
// A template file, parsed once and kept.
std::shared_ptr<const NodeSource> LoadTemplate(const std::string& relative, std::string* error);
void ClearTemplateCache();
}  // namespace Content
