#include "engine/physics/BoxCollider.h"

#include "engine/content/FieldsImpl.h"

void BoxCollider::Describe(Fields<BoxCollider>& f) {
    DescribeCollider(f);
    f.Field("size", &BoxCollider::size);
}
CARHOP_REGISTER_COMPONENT(BoxCollider);

ColliderShape BoxCollider::WorldShape(const glm::vec3& scale) const {
    // A flat or inside-out box still gets a sliver of thickness so Bullet stays sane.
    const glm::vec3 half = glm::max(glm::abs(size * scale) * 0.5f, glm::vec3(kMinExtent));
    return {ColliderShape::Kind::Box, half};
}
