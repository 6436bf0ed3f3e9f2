/*
 * Turns the radius and node scale into a world-space sphere shape.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

#include "engine/content/FieldsImpl.h"

void SphereCollider::Describe(Fields<SphereCollider>& f) {
    DescribeCollider(f);
    f.Field("radius", &SphereCollider::radius);
}
CARHOP_REGISTER_COMPONENT(SphereCollider);

ColliderShape SphereCollider::WorldShape(const glm::vec3& scale) const {
    const glm::vec3 s = glm::abs(scale);
    // Radius 0.5 at scale (1, -3, 2) gives 1.5; a zero radius or scale falls back to kMinExtent.
    const float r = std::max(std::abs(radius) * std::max({s.x, s.y, s.z}), kMinExtent);
    return {ColliderShape::Kind::Sphere, glm::vec3(r, 0.0f, 0.0f)};
}
