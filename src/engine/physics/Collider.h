// Collider: the shape a node occupies for contacts, trigger volumes and ray casts.
//
// A collider is in the physics world while it is active and enabled; disabling it,
// deactivating its node or destroying it takes it out at once, and every pair it was touching
// gets its exit on the side that is still there.
//
// What moves it:
//   - a Rigidbody on its own node: the collider is that body's shape (the first enabled
//     collider of the node is; further ones on the node move with it like the next case);
//   - a Rigidbody on an ancestor: the collider follows its node and never touches that body;
//   - no Rigidbody above it: static; it still follows its node wherever code or animation
//     puts it (moving it wakes the bodies around it).
// Shapes scale with the node's lossyScale; `center` is an offset in the node's local space.
//
// Events, on every behaviour of both nodes, after the physics step on the main loop:
//   - OnTriggerEnter/Exit when either collider is a trigger and at least one of the two has a
//     Rigidbody (kinematic counts); a trigger never pushes anything;
//   - OnCollisionEnter/Exit when two solid colliders touch and at least one is a dynamic body.
// Two colliders without any Rigidbody never report each other. The collider passed to an
// exit is null when the other one was destroyed.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

class Rigidbody;
struct ColliderState;
template <class T>
class Fields;

// A collider's shape in world units, for a given node scale.
struct ColliderShape {
    enum class Kind : std::uint8_t { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    // Box: half extents. Sphere: x is the radius. Capsule: x radius, y total height (caps
    // included), z the axis (0 X, 1 Y, 2 Z).
    glm::vec3 dims{0.5f};
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Behaviour {
public:
    ~Collider() override;

    bool isTrigger = false;
    glm::vec3 center{0.0f};

    int layer() const;
    // The enabled Rigidbody on this node or the nearest ancestor that has one; null if none.
    Rigidbody* attachedBody() const;
    // True while the collider takes part in contacts and ray casts.
    bool inPhysicsWorld() const { return physicsState != nullptr; }

    virtual ColliderShape WorldShape(const glm::vec3& scale) const = 0;

    void OnEnable() final;
    void OnDisable() final;

protected:
    static constexpr float kMinExtent = 1e-4f;  // world units; no shape is thinner

    // The fields every collider has; each shape's Describe starts with this.
    template <class T>
    static void DescribeCollider(Fields<T>& f) {
        f.template Field<bool>("isTrigger", &T::isTrigger)
            .template Field<glm::vec3>("center", &T::center);
    }

private:
    friend class PhysicsWorld;
    ColliderState* physicsState = nullptr;
};
