/*
 * Keeps a collider's place in the current physics world in step with its enabled state;
 * physicsState is non-null exactly while it is in.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Node.h"
#include "engine/physics/PhysicsStates.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

Collider::~Collider() {
    // Normally OnDisable has taken us out already; this covers teardown without it.
    if (physicsState) physicsState->world->RemoveCollider(this, true);
}

int Collider::layer() const {
    return node() ? node()->layer : 0;
}

// The walk starts at the collider's own node, so a body there wins over one above it.
Rigidbody* Collider::attachedBody() const {
    for (const Node* n = node(); n; n = n->parent())
        for (std::size_t i = 0; i < n->behaviourCount(); ++i)
            if (auto* rb = dynamic_cast<Rigidbody*>(n->GetBehaviour(i));
                rb && rb->isActiveAndEnabled())
                return rb;
    return nullptr;
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddCollider(this);
}

void Collider::OnDisable() {
    if (physicsState) physicsState->world->RemoveCollider(this);
}
