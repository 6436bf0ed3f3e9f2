// SlotIngConfig: an ingredient the player drags from its slot at a counter onto the dish:
// sprinkles and toppings, wrap and pizza fillings, syrup bottles. It turns the touch handler's
// events on the slot item into picking, dragging over the counter's drag area and letting go.
//
// An ordinary item is never moved itself: picking it makes a copy that follows the finger and
// ends on the dish or is cleared away. A bottle is the item itself: it pours while dragged over
// the dish and glides back to where it stood on the first frame when let go.
//
// Bound in the content to the touch handler next to it: CopyChild on press, LiftItUp and
// CheckDragState on the hold list, ItsDragging on the hold (or move) list, PlayUserDrag on the
// move list, PutItDown on release.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

class Animator;
class IngPrefabConfig;
template <class T>
class Fields;

class SlotIngConfig final : public Behaviour {
public:
    // --- authored ------------------------------------------------------------------------------
    bool isBottle = false;
    bool isIntractable = true;
    Handle<Node> ingHolder;           // the piece shown in the slot; a bottle is its own holder
    float dragSpeed = 10.0f;          // world units per second towards the finger
    float maxScreenDistance = 1.48f;  // authored; nothing reads it

    // --- state ---------------------------------------------------------------------------------
    Handle<Node> ingCopy;
    Handle<IngPrefabConfig> iPC;
    float defaultYpos = 0.0f;
    float distance_to_screen = 0.0f;
    glm::vec3 pos_move{0.0f};
    glm::vec3 initPos{0.0f};
    glm::vec3 initLocalPos{0.0f};
    Handle<Animator> bottleAnim;
    bool allowSyrup = false;
    bool isDragging = false;

    static constexpr float kReturnSpeed = 5.0f;  // a bottle's glide home, units per second

    static void Describe(Fields<SlotIngConfig>& f);
    void Start() override;

    void CopyChild();
    void LiftItUp();
    void ItsDragging();
    void PlayUserDrag();
    void CheckDragState();
    void PutItDown();

private:
    Routine ReturnToOrgPos(Handle<Node> g);
};
