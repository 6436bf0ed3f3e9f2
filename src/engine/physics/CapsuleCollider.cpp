/*
 * Turns a capsule's radius, height and axis into the world-space shape that physics uses, never
 * thinner than kMinExtent allows nor shorter than its own diameter.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include "engine/content/FieldsImpl.h"

CARHOP_ENUM_NAMES(CapsuleDirection, {{"X", CapsuleDirection::X},
                                     {"Y", CapsuleDirection::Y},
                                     {"Z", CapsuleDirection::Z}});

void CapsuleCollider::Describe(Fields<CapsuleCollider>& f) {
    DescribeCollider(f);
    f.Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}
CARHOP_REGISTER_COMPONENT(CapsuleCollider);

ColliderShape CapsuleCollider::WorldShape(const glm::vec3& scale) const {
    int axis = static_cast<int>(direction);
    if (axis < 0 || axis > 2) axis = 1;  // a number out of range from content: upright
    const glm::vec3 s = glm::abs(scale);
    // These are the two axes across the capsule: for Y (1) the indices are 2 and 0, so a scale of
    // (3, 1, 2) widens the radius by 3.
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float r = std::max(std::abs(radius) * across, kMinExtent);
    const float h = std::max(std::abs(height) * s[axis], 2.0f * r);
    return {ColliderShape::Kind::Capsule, glm::vec3(r, h, static_cast<float>(axis))};
}
