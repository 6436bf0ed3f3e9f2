/*
 * Turns a loader's place in a document into one-line error text, and finishes reference work that
 * waits for the whole tree. Fail and FailMessage join the file, the current path segments and the
 * message into a thrown ContentError, so they must be called while the Scopes of the bad value are
 * still alive. Fixups pile up while nodes are built, and the owner of the build calls RunFixups
 * once they all exist.
 */
#include "engine/content/LoadContext.h"

#include <cxxabi.h>

#include <nlohmann/json.hpp>

#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

using nlohmann::json;

std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed, so a UTF-8 byte such as 0xC3 could compare as negative and be
        // escaped. As unsigned it passes through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7f) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

std::string LoadContext::JsonPath() const {
    if (path.empty()) return "/";
    std::string out;
    for (const auto& p : path) out += "/" + p;
    return out;
}

std::string LoadContext::Describe(const json& value) {
    std::string text = value.dump();
    // 57 characters plus the three dots make exactly 60.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "an object " + text;
        case json::value_t::array:
            return "an array " + text;
        case json::value_t::string:
            return "the string " + text;
        case json::value_t::boolean:
            return "the boolean " + text;
        default:
            return "the number " + text;
    }
}

std::string LoadContext::TypeName(const std::type_info& type) {
    if (const ComponentType* t = ComponentRegistry::Find(std::type_index(type))) return t->name;
    int status = 0;
    // The returned buffer comes from malloc and belongs to the caller, so it is copied into out
    // before the free. On failure it is null, which free accepts.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Types local to a file are named as their authors wrote them.
    const std::string local = "(anonymous namespace)::";
    for (std::size_t at; (at = out.find(local)) != std::string::npos;) out.erase(at, local.size());
    return out;
}

void LoadContext::Fail(const std::string& expected, const json& found) const {
    throw ContentError(file + ": at " + JsonPath() + ": expected " + expected + ", found " +
                       Describe(found));
}

void LoadContext::FailMessage(const std::string& message) const {
    throw ContentError(file + ": at " + JsonPath() + ": " + message);
}

Node* LoadContext::ResolveNode(Scene* scene, Node* holder, const std::string& nodePath) {
    if (!nodePath.empty() && nodePath.front() == '/')
        return scene ? scene->Find(nodePath) : nullptr;
    return holder ? holder->Find(nodePath) : nullptr;
}

void LoadContext::RunFixups() {
    // If a fixup throws, the later ones do not run and the list stays uncleared.
    for (std::size_t i = 0; i < fixups.size(); ++i) fixups[i]();
    fixups.clear();
}
