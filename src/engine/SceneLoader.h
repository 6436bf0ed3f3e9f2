// Scene and template files.
//
// A scene file:   { "name": "Main", "nodes": [ <node>, ... ] }
// A template file: one <node>.
// A <node>:
//   { "name": "Car",                       required
//     "active": true, "tag": "Player", "layer": "Default" or 8,
//     "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z] or s,
//     "mesh": { "shape": "box", "color": "#d9534f" or [r, g, b, a], "enabled": true },
//     "components": [ { "type": "BoxCollider", "enabled": true, <authored fields> }, ... ],
//     "children": [ <node>, ... ],
//     "template": "templates/Car.json" }   the node is a copy of that template; its own keys
//                                          override the template root's, and its components
//                                          and children are added to the template's
// Paths of files are relative to the content root (--content).
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

class Engine;
class Node;
class Scene;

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

namespace SceneLoader {
// Builds a parsed scene file into a new scene of the engine; null and a message when the
// content is bad (nothing of it is left behind). With activate, every node wakes at once.
Scene* BuildScene(Engine& engine, const nlohmann::json& doc, const std::string& file,
                  std::string* error, bool activate = true);
Scene* LoadScene(Engine& engine, const std::string& relative, std::string* error,
                 bool activate = true);
}  // namespace SceneLoader
