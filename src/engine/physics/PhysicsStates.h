// The Bullet side of colliders and bodies. Only the physics .cpp files include this.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Collider.h"

class PhysicsWorld;
class Rigidbody;
struct BodyState;

// How a collider moves, as far as pairing goes.
enum class ColliderMotion : std::uint8_t {
    Static,     // no Rigidbody on its node or above
    Kinematic,  // a kinematic body, or a collider carried by a body's node
    Dynamic     // the shape of a dynamic body
};

struct ColliderState {
    PhysicsWorld* world = nullptr;
    Collider* collider = nullptr;
    std::size_t listIndex = 0;
    std::uint32_t serial = 0;  // order of joining the world; earlier ones hear events first

    // The body whose shape this is (null: this collider has its own collision object).
    BodyState* owner = nullptr;
    // The body this collider belongs to for pairing (owner, or a body on an ancestor).
    const BodyState* attached = nullptr;
    ColliderMotion motion = ColliderMotion::Static;
    bool trigger = false;

    ColliderShape shapeKey;
    glm::vec3 scale{1.0f};
    glm::vec3 center{0.0f};
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // used when owner is null
    btCollisionObject* inWorld = nullptr;       // what is in the Bullet world for it, if anything
    std::uint32_t syncedVersion = 0;
    bool dirty = true;
};

struct BodyState {
    PhysicsWorld* world = nullptr;
    Rigidbody* rb = nullptr;
    std::size_t listIndex = 0;

    std::unique_ptr<btRigidBody> body;
    ColliderState* primary = nullptr;  // the collider that gives the body its shape
    bool inWorld = false;
    bool wasActive = true;
    glm::vec3 offset{0.0f};  // the shape's centre from the node origin, node-local and scaled

    // Settings as last given to Bullet.
    float mass = 0.0f;
    float drag = -1.0f;
    float angularDrag = -1.0f;
    bool kinematic = false;
    bool gravity = true;
    int constraints = -1;

    std::uint32_t syncedVersion = 0;
    bool dirty = true;
};

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
