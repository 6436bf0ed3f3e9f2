// LoadContext: where a content loader is (file, JSON path) and what it must finish later
// (references by path, resolved once the whole tree exists).
//
// Node paths in content: "/A/B" starts at the scene's top level; anything else is relative
// to the node that holds the field ("Wheel", "../Sibling/Child", "." for the node itself),
// so that a copied template points into the copy.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

class Node;
class Scene;

// A content file that cannot be used. what() is the one line shown to the player/author.
// Control characters (a key with a line break in it) are written as escapes, so the message
// stays one line whatever the file holds.
std::string OneLine(std::string_view text);

class ContentError : public std::runtime_error {
public:
    explicit ContentError(std::string_view message) : std::runtime_error(OneLine(message)) {}
};

class LoadContext {
public:
    std::string file;
    Scene* scene = nullptr;         // where absolute paths are looked up
    Node* holder = nullptr;         // the node whose fields are being read
    std::vector<std::string> path;  // JSON path segments
    std::vector<std::function<void()>> fixups;
    // Nodes built so far by the build this context belongs to (shared with the contexts of
    // the templates it expands); null counts nothing.
    int* nodesBuilt = nullptr;

    struct Scope {
        LoadContext& ctx;
        Scope(LoadContext& c, std::string segment) : ctx(c) {
            ctx.path.push_back(std::move(segment));
        }
        ~Scope() { ctx.path.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    std::string JsonPath() const;
    // "file: at /nodes/2/speed: expected a number, found "fast""
    [[noreturn]] void Fail(const std::string& expected, const nlohmann::json& found) const;
    [[noreturn]] void FailMessage(const std::string& message) const;
    static std::string Describe(const nlohmann::json& value);
    static std::string TypeName(const std::type_info& type);

    static Node* ResolveNode(Scene* scene, Node* holder, const std::string& nodePath);
    // Runs the deferred reference fixups, in the order they were read.
    void RunFixups();
};
