// SphereCollider: a ball of `radius` around `center`; a non-uniform node scale uses its
// largest axis.
#pragma once

#include "engine/physics/Collider.h"

class SphereCollider : public Collider {
public:
    static void Describe(Fields<SphereCollider>& f);

    float radius = 0.5f;

    ColliderShape WorldShape(const glm::vec3& scale) const override;
};
