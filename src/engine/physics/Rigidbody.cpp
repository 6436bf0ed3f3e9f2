/*
 * Connects the component to its Bullet body. Enabling hands it to the current PhysicsWorld;
 * disabling or destruction takes it out again. physicsState decides where calls go: while it is
 * set, velocities are read from and written to the Bullet body; while it is null they live in the
 * held fields, and forces and torques are dropped. Changes to a live body end with activate(),
 * because Bullet does not move a sleeping body.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/content/FieldsImpl.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsStates.h"
#include "engine/physics/PhysicsWorld.h"

// The combined flags are unions of the single bits: FreezePosition 14 is 2 + 4 + 8, FreezeRotation
// 112 is 16 + 32 + 64.
CARHOP_FLAG_NAMES(RigidbodyConstraints, {{"None", RigidbodyConstraints::None},
                                         {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
                                         {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
                                         {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
                                         {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
                                         {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
                                         {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
                                         {"FreezePosition", RigidbodyConstraints::FreezePosition},
                                         {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
                                         {"FreezeAll", RigidbodyConstraints::FreezeAll}});

void Rigidbody::Describe(Fields<Rigidbody>& f) {
    f.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints);
}
CARHOP_REGISTER_COMPONENT(Rigidbody);

Rigidbody::~Rigidbody() {
    if (physicsState) physicsState->world->RemoveBody(this, true);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddBody(this);
}

void Rigidbody::OnDisable() {
    // Leaves through the world kept in the state rather than Current(), which is null once no
    // engine runs.
    if (physicsState) physicsState->world->RemoveBody(this);
}

glm::vec3 Rigidbody::velocity() const {
    return physicsState ? ToGlm(physicsState->body->getLinearVelocity()) : heldVelocity;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (!physicsState) {
        heldVelocity = v;
        return;
    }
    physicsState->body->setLinearVelocity(ToBt(v));
    physicsState->body->activate();
}

glm::vec3 Rigidbody::angularVelocity() const {
    return physicsState ? ToGlm(physicsState->body->getAngularVelocity()) : heldAngularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (!physicsState) {
        heldAngularVelocity = w;
        return;
    }
    physicsState->body->setAngularVelocity(ToBt(w));
    physicsState->body->activate();
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!physicsState || isKinematic) return;
    btRigidBody* b = physicsState->body.get();
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet multiplies force by inverse mass when it integrates, so dividing by it here
            // cancels the mass: at mass 2, 3 m/s² becomes a force of 6 and still yields 3 m/s².
            b->applyCentralForce(f / b->getInvMass());
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // setLinearVelocity does not apply the linear factor as the force and impulse calls
            // do; without the multiplication a frozen axis would pick up speed.
            b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor());
            break;
    }
    b->activate();
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (!physicsState || isKinematic) return;
    btRigidBody* b = physicsState->body.get();
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(t);
            break;
        case ForceMode::Impulse:
            b->applyTorqueImpulse(t);
            break;
        // Mass-free modes change the spin directly: over one fixed step, or at once.
        case ForceMode::Acceleration:
            // With a fixed step of 0.02 s, 5 rad/s² adds 0.1 rad/s. Writing the velocity bypasses
            // the inertia tensor, so the body's shape and mass play no part.
            b->setAngularVelocity(b->getAngularVelocity() +
                                  t * Time::fixedDeltaTime * b->getAngularFactor());
            break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
            break;
    }
    b->activate();
}

bool Rigidbody::IsSleeping() const {
    // A body outside the world counts as awake.
    return physicsState && physicsState->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (physicsState) physicsState->body->activate();
}
