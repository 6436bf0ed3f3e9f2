// InteractionHandler: pointer input on one scene object's collider, turned into four authored
// event lists (pressed, held, released, moved while held), all behind one global switch.
//
// The switch is off before an order is shown, while the quit popup is open and after a level
// is won; with it off nothing is invoked and no state changes, so a release missed while off
// leaves isBeignPressed set until the next release the handler does see.
//
// Per frame: the press and release arrive in the input phase; the hold list runs in Update on
// every frame the press that began on this collider is still down; the drag test runs in
// LateUpdate, so whatever reads dragDetected during Update sees the previous frame's result.
//
// While a tutorial step is on screen, a press it does not allow (TutorialManager::PressAllowed)
// is dropped whole: no list runs and no state changes, for the press, its hold and its release.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

template <class T>
class Fields;

class InteractionHandler final : public Behaviour {
public:
    static inline bool AllowInteraction = false;

    // --- authored ----------------------------------------------------------------------------
    EventList actionOnMouseDown;
    EventList actionOnPush;  // every frame while held
    EventList actionOnMouseUp;
    EventList actionOnDrag;  // frames in which the held pointer moved

    // --- state -------------------------------------------------------------------------------
    bool isBeignPressed = false;
    float xAxis = 0.0f, yAxis = 0.0f;  // the pointer's movement last frame ("Mouse X"/"Mouse Y")
    bool dragDetected = false;

    static void Describe(Fields<InteractionHandler>& f);

    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    // The platform's own notion of "the press that began here is down", kept whatever the
    // switch says: the hold list follows the finger, not the switch's history.
    bool heldHere = false;
    // The press now down began here and a tutorial step refused it (TutorialManager::
    // PressAllowed): its release is swallowed too.
    bool refusedHere = false;
};
