// MoveObjTo: one pooled drop (a splash of syrup, a sprinkle). Sent from a start point, it falls
// straight down to a surface height at a steady speed and leaves a leftover where it lands,
// then hides and waits in its pool for the next send.
//
// Leftovers are pooled too: each drop keeps a short ring of the leftovers it left and moves
// the oldest one on once the ring is full, as long as that one still lies on the same parent
// (the same dish). A dish that has gone on to be served keeps its leftovers; the next dish
// gets fresh ones. So a long pour stops creating objects once every ring has come round.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/content/Prefab.h"
#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class MoveObjTo final : public Behaviour {
public:
    // --- authored ------------------------------------------------------------------------------
    Prefab myLeftOver;
    float speed = 0.1f;  // distance per second
    glm::vec3 smashOffset{0.0f, 0.0251f, 0.0f};
    int leftoverRing = 2;  // leftovers one drop keeps for reuse on the same parent

    // --- state ---------------------------------------------------------------------------------
    glm::vec3 dropPoint{0.0f};
    glm::vec3 destPosition{0.0f};
    Handle<Node> dropSmashParent;  // set by the sender before each send

    // Leftovers this drop has created in its life (read by tests and the bench).
    int leftoversCreated = 0;

    static void Describe(Fields<MoveObjTo>& f);

    void SendThisObjTo(const glm::vec3& dpoint, const glm::vec3& dest);
    void LeaveMyCopyAtDest();

private:
    Routine GoToClickPoint();
    Node* NextLeftover(Node* parent);

    RoutineRef fall;
    std::vector<Handle<Node>> leftovers;
    std::size_t nextLeftover = 0;
};
