// Rigidbody: makes its node's collider a moving body.
//
// Dynamic (the default): gravity, contacts and forces move it, and the physics step writes
// its pose back to the node; setting the node's position or rotation from code teleports it.
// Kinematic: it goes where its node goes and pushes dynamic bodies out of the way.
// The authored fields may be changed at any time; the next physics step picks them up.
// A body with no collider on its node still falls, it just touches nothing.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

struct BodyState;
template <class T>
class Fields;

enum class ForceMode {
    Force,          // newtons, over the next step
    Acceleration,   // m/s², over the next step, whatever the mass
    Impulse,        // newton-seconds, at once
    VelocityChange  // m/s, at once, whatever the mass
};

// Axes a dynamic body may not move or turn along (world axes); flags may be combined.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

class Rigidbody : public Behaviour {
public:
    static void Describe(Fields<Rigidbody>& f);
    ~Rigidbody() override;

    float mass = 1.0f;          // kg; a dynamic body needs more than zero (clamped)
    float drag = 0.0f;          // linear damping per second
    float angularDrag = 0.05f;  // angular damping per second
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(const glm::vec3& w);
    // Ignored by kinematic bodies. Wakes a sleeping body.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // A body at rest for a while sleeps (costs nothing) until something touches or moves it.
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() final;
    void OnDisable() final;

private:
    friend class PhysicsWorld;
    BodyState* physicsState = nullptr;
    // Kept while the body is out of the world (set before it joins, or while disabled).
    glm::vec3 heldVelocity{0.0f};
    glm::vec3 heldAngularVelocity{0.0f};
};
