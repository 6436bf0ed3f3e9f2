// Behaviour: a component on a node, with the lifecycle calls the frame loop makes.
//
// Order for one behaviour: Awake (once, the first time its node is active in the hierarchy),
// OnEnable (every time it becomes active and enabled), Start (once, at the beginning of the
// first frame after it was first enabled, before that frame's Update), then per frame
// FixedUpdate (0..n times), Update, LateUpdate; OnDisable when it stops being active and
// enabled; OnDestroy once when destroyed (only if it was awoken).
#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

class Node;
class Collider;
struct ComponentType;

struct PointerEventData {
    glm::vec2 position{0.0f};  // window pixels, origin top-left
    glm::vec2 delta{0.0f};     // movement since the last frame, pixels
    glm::vec2 pressPosition{0.0f};
    bool dragging = false;
};

class Behaviour : public Object {
public:
    Behaviour() = default;
    ~Behaviour() override;

    Node* node() const { return owner; }
    bool enabled() const { return enabledSelf; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return live; }
    const ComponentType* Type() const { return type; }
    std::string_view TypeName() const;

    // --- lifecycle -------------------------------------------------------------------------
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // --- pointer (on a collider or a UI element of this node) ------------------------------
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnPointerEnter(const PointerEventData&) {}
    virtual void OnPointerExit(const PointerEventData&) {}

    // --- physics (delivered on the main loop after the physics step) -----------------------
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}
    virtual void OnCollisionEnter(Collider*) {}
    virtual void OnCollisionExit(Collider*) {}

    // --- animation -----------------------------------------------------------------------------
    // An animation track drives a property this behaviour owns ("color", "fillAmount",
    // "anchoredPosition", ...). Return true when the property is yours and was applied.
    virtual bool AnimateProperty(std::string_view /*property*/, const float* /*values*/,
                                 int /*count*/) {
        return false;
    }

    // --- routines ----------------------------------------------------------------------------
    // Runs the routine up to its first wait. Refused (and logged) when the behaviour is not
    // active and enabled, as a routine of an inactive owner could never be resumed.
    RoutineRef StartRoutine(Routine routine);
    void StopRoutine(RoutineRef ref);
    void StopAllRoutines();

    // --- conveniences -------------------------------------------------------------------------
    template <class T>
    T* GetComponent() const;

    // The scheduler's bookkeeping of this behaviour's routines; not for game code.
    std::vector<RoutineState*>& routinesForScheduler() { return routines; }

private:
    friend class Node;
    friend class Engine;
    friend struct ComponentRegistry;
    Node* owner = nullptr;
    const ComponentType* type = nullptr;
    bool enabledSelf = true;
    bool awoken = false;
    bool started = false;
    bool live = false;       // between OnEnable and OnDisable
    bool destroyed = false;  // OnDestroy has run
    int updateSlot = -1;     // index in the engine's update list, -1 when not listed
    std::vector<RoutineState*> routines;
};

#include "engine/core/Node.h"

template <class T>
T* Behaviour::GetComponent() const {
    return owner ? owner->GetComponent<T>() : nullptr;
}
