#include "engine/content/Content.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/content/LoadContext.h"

using nlohmann::json;

namespace {
std::string& rootDir() {
    static std::string root = "content";
    return root;
}
std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, std::shared_ptr<const NodeSource>>& templateCache() {
    static std::map<std::string, std::shared_ptr<const NodeSource>> cache;
    return cache;
}
}  // namespace

namespace Content {
void SetRoot(std::string dir) {
    rootDir() = std::move(dir);
    ClearTemplateCache();
}
const std::string& Root() {
    return rootDir();
}
std::string PathOf(const std::string& relative) {
    if (!relative.empty() && relative.front() == '/') return relative;
    return rootDir() + "/" + relative;
}

std::shared_ptr<const json> ParseFile(const std::string& relative, std::string* error) {
    std::ifstream in(PathOf(relative), std::ios::binary);
    if (!in) {
        if (error) *error = relative + ": cannot be read (looked in " + PathOf(relative) + ")";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return std::make_shared<const json>(json::parse(ss.str()));
    } catch (const json::parse_error& e) {
        if (error) *error = relative + ": not valid JSON (" + e.what() + ")";
        return nullptr;
    }
}

std::shared_ptr<const NodeSource> LoadTemplate(const std::string& relative, std::string* error) {
    {
        std::lock_guard lock(cacheMutex());
        auto it = templateCache().find(relative);
        if (it != templateCache().end()) return it->second;
    }
    auto doc = ParseFile(relative, error);
    if (!doc) return nullptr;
    if (!doc->is_object()) {
        if (error)
            *error =
                relative + ": at /: expected a node object, found " + LoadContext::Describe(*doc);
        return nullptr;
    }
    auto src = std::make_shared<const NodeSource>(NodeSource{doc, relative});
    std::lock_guard lock(cacheMutex());
    templateCache()[relative] = src;
    return src;
}

void ClearTemplateCache() {
    std::lock_guard lock(cacheMutex());
    templateCache().clear();
}
}  // namespace Content
