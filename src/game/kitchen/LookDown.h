// What lies straight below a point, as a plain ray cast of the platform sees it: everything but
// the "Ignore Raycast" layer, where the content puts the drop volumes and the pieces' own grab
// shapes. Carried pieces look for a spot or a dish under them, and a copy for the work surface.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"

inline bool LookDown(const glm::vec3& from, RaycastHit& hit) {
    // "Unlimited" for a ray: far beyond any counter.
    constexpr float kRayLength = 1.0e5f;
    Ray ray;
    ray.origin = from;
    ray.direction = {0.0f, -1.0f, 0.0f};
    return Physics::Raycast(ray, hit, kRayLength, Layers::Raycastable, true);
}
