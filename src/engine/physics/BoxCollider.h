// BoxCollider: a box of `size` (local units, scaled by the node) around `center`.
#pragma once

#include "engine/physics/Collider.h"

class BoxCollider : public Collider {
public:
    static void Describe(Fields<BoxCollider>& f);

    glm::vec3 size{1.0f};

    ColliderShape WorldShape(const glm::vec3& scale) const override;
};
