// PhysicsWorld: the engine system that owns the Bullet world.
//
// One Bullet step per engine fixed step. Before it, the world catches up with the scene:
// colliders and bodies that joined or changed settings are (re)built, static colliders and
// kinematic bodies whose node moved follow it, dynamic bodies whose node was moved by code
// are teleported. After it, dynamic bodies write their pose back to their nodes, the touching
// pairs are compared with the previous step's and enter/exit calls go out (see Collider.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

class Collider;
class Rigidbody;

class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The current engine's world, or null when no engine runs.
    static PhysicsWorld* Current();

    void FixedStep(float dt) override;

    glm::vec3 gravity() const;
    void SetGravity(const glm::vec3& g);

    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                 bool hitTriggers);
    int RaycastAll(const Ray& ray, std::vector<RaycastHit>& out, float maxDistance,
                   std::uint32_t layerMask, bool hitTriggers);

    // Brings the Bullet side up to date with the scene (steps and ray casts do this).
    void Sync();

    // Counts for tests and benchmarks.
    std::size_t ColliderCount() const;
    std::size_t BodyCount() const;
    std::size_t TouchingPairCount() const;
    std::uint64_t StepCount() const;

    // Collider and Rigidbody join and leave through these (OnEnable / OnDisable). teardown:
    // called from a destructor, when the node and its other behaviours may be gone already.
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c, bool teardown = false);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb, bool teardown = false);

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};
