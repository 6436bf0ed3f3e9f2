/*
 * Turns a content path into a parsed JSON document and keeps parsed templates for reuse. ParseFile
 * resolves the path against the root, refuses folders and oversized files, then hands the bytes to
 * ParseText, which measures size and nesting before the parser runs. LoadTemplate puts a cache
 * keyed by relative path in front of that. The cache and the set of claimed template checks share
 * one mutex and are emptied together, also when the root changes.
 */
#include "engine/content/Content.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Limits.h"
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
// Hold cacheMutex() while touching this map or checkedTemplates(); the accessors themselves take
// no lock.
std::map<std::string, std::shared_ptr<const NodeSource>>& templateCache() {
    static std::map<std::string, std::shared_ptr<const NodeSource>> cache;
    return cache;
}
std::set<std::string>& checkedTemplates() {
    static std::set<std::string> checked;
    return checked;
}
}  // namespace

namespace Content {
void SetRoot(std::string dir) {
    rootDir() = std::move(dir);
    // Keys are relative paths, so under a new root the same key would name a different file.
    ClearTemplateCache();
}
const std::string& Root() {
    return rootDir();
}
std::string PathOf(const std::string& relative) {
    // A leading '/' bypasses the root. With root "content", "templates/Car.json" becomes
    // "content/templates/Car.json".
    if (!relative.empty() && relative.front() == '/') return relative;
    return rootDir() + "/" + relative;
}

// Finds how deep arrays and objects go before the parser builds anything: a copy or dump of
// the document recurses once per level, so a deep file must never become a document.
int NestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Steps over the escaped character, so \" does not end the string and brackets after
            // it are still treated as text.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // Stops at the first bracket past the limit: with limit 128 the answer for any deeper
            // text is 129.
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

bool DeeperThan(const json& doc, int limit) {
    // By hand, not recursively: the point is to be safe on a document of any depth.
    std::vector<std::pair<const json*, int>> stack{{&doc, 1}};
    while (!stack.empty()) {
        // Copies the pair out, because pop_back and emplace_back would leave a reference into the
        // vector dangling.
        auto [j, depth] = stack.back();
        stack.pop_back();
        if (!j->is_structured()) continue;
        // The root counts as level 1, as in NestingDepth: with limit 2, [[1]] passes and [[[1]]]
        // does not.
        if (depth > limit) return true;
        for (const json& child : *j)
            if (child.is_structured()) stack.emplace_back(&child, depth + 1);
    }
    return false;
}

std::shared_ptr<const json> ParseText(std::string_view text, const std::string& label,
                                      std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = OneLine(label + ": " + message);
        return nullptr;
    };
    if (text.size() > ContentLimits::kMaxFileBytes)
        return fail("the file is larger than " +
                    std::to_string(ContentLimits::kMaxFileBytes / (1024 * 1024)) + " MB");
    if (NestingDepth(text, ContentLimits::kMaxJsonDepth) > ContentLimits::kMaxJsonDepth)
        return fail("arrays and objects nested deeper than " +
                    std::to_string(ContentLimits::kMaxJsonDepth) + " levels");
    try {
        return std::make_shared<const json>(json::parse(text));
    } catch (const json::parse_error& e) {
        return fail(std::string("not valid JSON (") + e.what() + ")");
    } catch (const json::out_of_range& e) {
        // A number such as 1e400 that no double holds.
        return fail(std::string("a number out of range (") + e.what() + ")");
    } catch (const json::exception& e) {
        // Must stay last: the two types above derive from json::exception, and this handler would
        // take their more exact messages.
        return fail(std::string("not usable JSON (") + e.what() + ")");
    }
}

std::shared_ptr<const json> ParseFile(const std::string& relative, std::string* error) {
    const std::string full = PathOf(relative);
    std::error_code ec;
    const auto size = std::filesystem::file_size(full, ec);
    // A missing file sets ec and skips this check; the open below then reports it. ParseText
    // checks the size again on the bytes actually read.
    if (!ec && size > ContentLimits::kMaxFileBytes) {
        // Refused before reading: a huge file would cost several times its size in memory.
        if (error)
            *error = OneLine(relative + ": the file is larger than " +
                             std::to_string(ContentLimits::kMaxFileBytes / (1024 * 1024)) + " MB");
        return nullptr;
    }
    // On Linux a folder can be opened as a stream, so the open alone would not catch it.
    if (std::filesystem::is_directory(full, ec)) {
        if (error) *error = OneLine(relative + ": is a folder, expected a file (" + full + ")");
        return nullptr;
    }
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        if (error) *error = OneLine(relative + ": cannot be read (looked in " + full + ")");
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseText(ss.str(), relative, error);
}

std::shared_ptr<const NodeSource> LoadTemplate(const std::string& relative, std::string* error) {
    {
        std::lock_guard lock(cacheMutex());
        auto it = templateCache().find(relative);
        if (it != templateCache().end()) return it->second;
    }
    // Parsed with the mutex released, so a slow read does not hold up other threads. Two threads
    // may both parse the same new file; each gets a usable document and the later store stays in
    // the cache.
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
    checkedTemplates().clear();
}

bool ClaimTemplateCheck(const std::string& relative) {
    std::lock_guard lock(cacheMutex());
    // Test and claim are one insert under the lock, so two threads cannot both get true for the
    // same file.
    return checkedTemplates().insert(relative).second;
}

void ForgetTemplateCheck(const std::string& relative) {
    std::lock_guard lock(cacheMutex());
    checkedTemplates().erase(relative);
}
}  // namespace Content
