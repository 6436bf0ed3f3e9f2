// CapsuleCollider: a capsule along one local axis; `height` is end to end, caps included
// (never less than the diameter). The radius scales with the larger of the other two axes.
#pragma once

#include "engine/physics/Collider.h"

enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };

class CapsuleCollider : public Collider {
public:
    static void Describe(Fields<CapsuleCollider>& f);

    float radius = 0.5f;
    float height = 2.0f;
    CapsuleDirection direction = CapsuleDirection::Y;

    ColliderShape WorldShape(const glm::vec3& scale) const override;
};
