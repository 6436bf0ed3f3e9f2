// Prefab: a template to instantiate: a template file of content ("templates/Car.json"), an
// inline node description, or a node of the scene used as the original.
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Node.h"
#include "engine/core/Object.h"

struct NodeSource;

struct Prefab {
    std::shared_ptr<const NodeSource> source;  // template file or inline description
    Handle<Node> original;                     // or a scene node to copy
    bool IsSet() const { return source != nullptr || static_cast<bool>(original); }
};

// Builds a copy under parent (a top-level node of the active scene when null). The copy's
// references inside the template point into the copy; others stay. Null (and logged) if the
// template is empty or fails to build.
Node* Instantiate(const Prefab& prefab, Node* parent);
Node* Instantiate(const Prefab& prefab, Node* parent, const glm::vec3& worldPos,
                  const glm::quat& worldRot);
// Copies a live node from its content description, taking over its current pose, name,
// active flag and mesh; behaviours come back with their authored values.
Node* Instantiate(const Node* original, Node* parent);
