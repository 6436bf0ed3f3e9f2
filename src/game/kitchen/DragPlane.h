// Where the finger points on the level a carried piece glides at.
//
// Taking the world point at the piece's own depth in front of the camera only keeps the piece
// on the worktop when the camera looks straight down; from a tilted camera that point sinks
// under the worktop towards the bottom of the screen, and the drag finds no work surface below
// it. Meeting the pointer's ray with the piece's horizontal level works from any camera, and is
// the same point for a camera looking straight down.
#pragma once

#include <cmath>

#include <glm/glm.hpp>

#include "engine/camera/Camera.h"

// The point under the window pixel at height y; false when the pointer's ray never reaches
// that level in front of the camera (then use the depth point instead).
inline bool PointerAtHeight(const Camera& cam, glm::vec2 pixel, float y, glm::vec3& out) {
    const Ray ray = cam.ScreenPointToRay(pixel);
    if (std::fabs(ray.direction.y) < 1e-4f) return false;
    const float t = (y - ray.origin.y) / ray.direction.y;
    if (!(t > 0.0f) || !std::isfinite(t)) return false;
    out = ray.origin + ray.direction * t;
    return true;
}
