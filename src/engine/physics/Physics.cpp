/*
 * Hands ray queries to the current engine's physics world, and reports no hits when there is none.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace Physics {
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
             bool hitTriggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w && w->Raycast(ray, hit, maxDistance, layerMask, hitTriggers);
}

int RaycastAll(const Ray& ray, std::vector<RaycastHit>& out, float maxDistance,
               std::uint32_t layerMask) {
    // Cleared before the world is looked up, so old hits are gone even without one.
    out.clear();
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->RaycastAll(ray, out, maxDistance, layerMask, true) : 0;
}
}  // namespace Physics
