// Physics: queries on the current engine's physics world.
//
// Ray casts see every collider that is in the world, at the pose its node has right now
// (colliders moved since the last step are brought up to date first). A ray starting inside
// a collider does not hit that collider.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ray.h"

class Collider;
class Node;

struct RaycastHit {
    Node* node = nullptr;
    Collider* collider = nullptr;
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
};

namespace Physics {
// The nearest hit along the ray within maxDistance, on colliders whose node's layer bit
// (1 << node->layer) is in layerMask. False (and hit untouched) when nothing is hit.
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1000.0f,
             std::uint32_t layerMask = 0xffffffffu, bool hitTriggers = true);
// Every hit along the ray, nearest first, into out (cleared first); returns how many.
int RaycastAll(const Ray& ray, std::vector<RaycastHit>& out, float maxDistance = 1000.0f,
               std::uint32_t layerMask = 0xffffffffu);
}  // namespace Physics
