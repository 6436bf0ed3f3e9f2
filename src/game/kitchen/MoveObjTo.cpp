/*
 * Drops one pooled node plumb onto a surface and leaves a leftover there. SendThisObjTo places the
 * node and starts GoToClickPoint, which steps it down once a frame and ends in LeaveMyCopyAtDest;
 * that places a leftover from NextLeftover and hides the node. The leftover's parent is read on
 * landing, so dropSmashParent must still be right then.
 */
#include "game/kitchen/MoveObjTo.h"
#include "game/core/UtilClass.h"

#include <algorithm>

#include "engine/content/FieldsImpl.h"
#include "engine/core/Time.h"

void MoveObjTo::Describe(Fields<MoveObjTo>& f) {
    f.Field("myLeftOver", &MoveObjTo::myLeftOver)
        .Field("speed", &MoveObjTo::speed)
        .Field("smashOffset", &MoveObjTo::smashOffset)
        .Field("leftoverRing", &MoveObjTo::leftoverRing);
}
CARHOP_REGISTER_COMPONENT(MoveObjTo);

namespace {
float SquaredDistance(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}
}  // namespace

void MoveObjTo::SendThisObjTo(const glm::vec3& dpoint, const glm::vec3& dest) {
    dropPoint = dpoint;
    if (!node()->activeInHierarchy()) node()->SetActive(true);
    node()->SetPosition(dropPoint);
    // Only the surface height matters: a drop falls plumb from where it left the bottle.
    destPosition = {dpoint.x, dest.y, dpoint.z};
    // A drop sent again in mid-fall must lose its old routine, or two of them would move the same
    // node.
    StopRoutine(fall);
    // A drop whose pool parent is hidden cannot fall; it stays where it was put.
    if (isActiveAndEnabled()) fall = StartRoutine(GoToClickPoint());
}

Routine MoveObjTo::GoToClickPoint() {
    co_await EndOfFrame();
    // The limit is on the squared distance, so 1e-10 means within 0.00001 units.
    while (SquaredDistance(node()->position(), destPosition) >= 1e-10f) {
        node()->SetPosition(
            UtilClass::MoveTowards(node()->position(), destPosition, speed * Time::deltaTime));
        co_await EndOfFrame();
    }
    LeaveMyCopyAtDest();
}

void MoveObjTo::LeaveMyCopyAtDest() {
    StopRoutine(fall);
    if (Node* copy = NextLeftover(dropSmashParent.Get())) {
        copy->SetPosition(destPosition + smashOffset);
        copy->SetActive(true);
    }
    node()->SetActive(false);
}

Node* MoveObjTo::NextLeftover(Node* parent) {
    if (!myLeftOver.IsSet()) return nullptr;
    const std::size_t ring = static_cast<std::size_t>(std::max(1, leftoverRing));
    if (leftovers.size() < ring) leftovers.reserve(ring);
    // With a ring of 2, the first two landings create leftovers. The third takes slot 0 and the
    // fourth slot 1, then it wraps round. A slot whose leftover is gone or lies on another parent
    // gets a fresh one, and the old node stays where it is.
    if (leftovers.size() == ring) {
        Handle<Node>& slot = leftovers[nextLeftover];
        nextLeftover = (nextLeftover + 1) % ring;
        Node* old = slot.Get();
        if (old && !old->IsDestroying() && old->parent() == parent) return old;
        Node* fresh = Instantiate(myLeftOver, parent);
        if (fresh) ++leftoversCreated;
        slot = fresh;
        return fresh;
    }
    Node* fresh = Instantiate(myLeftOver, parent);
    if (!fresh) return nullptr;
    ++leftoversCreated;
    leftovers.emplace_back(fresh);
    return fresh;
}
