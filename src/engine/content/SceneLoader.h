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

#include "engine/content/Content.h"

class Engine;
class Node;
class Scene;

namespace SceneLoader {
// Builds a parsed scene file into a new scene of the engine; null and a message when the
// content is bad (nothing of it is left behind). With activate, every node wakes at once.
// The nodes keep the document for copying themselves later: it is shared, not copied.
Scene* BuildScene(Engine& engine, std::shared_ptr<const nlohmann::json> doc,
                  const std::string& file, std::string* error, bool activate = true);
Scene* LoadScene(Engine& engine, const std::string& relative, std::string* error,
                 bool activate = true);
// Builds a template apart from every scene (absolute paths looked up in scene) and throws
// the copy away: what is wrong with it shows while the content loads, not when the game
// first copies it. The message, or an empty string when it builds.
std::string CheckTemplate(const NodeSource& source, Scene* scene);
// The same build, kept for a look at what the template holds (its components' authored
// values, references resolved inside it): nothing in it wakes, and it belongs to no scene.
// Null, with the message in error, when it does not build.
std::unique_ptr<Node> BuildDetached(const NodeSource& source, Scene* scene, std::string* error);
}  // namespace SceneLoader
