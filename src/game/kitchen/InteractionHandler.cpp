#include "game/kitchen/InteractionHandler.h"

#include "engine/content/FieldsImpl.h"
#include "engine/input/Input.h"
#include "game/progression/TutorialManager.h"

void InteractionHandler::Describe(Fields<InteractionHandler>& f) {
    f.Field("actionOnMouseDown", &InteractionHandler::actionOnMouseDown)
        .Field("actionOnPush", &InteractionHandler::actionOnPush)
        .Field("actionOnMouseUp", &InteractionHandler::actionOnMouseUp)
        .Field("actionOnDrag", &InteractionHandler::actionOnDrag);
}
CARHOP_REGISTER_COMPONENT(InteractionHandler);

void InteractionHandler::OnPointerDown(const PointerEventData& e) {
    // A tutorial step keeps the finger to what it shows: a press it refuses is as if it never
    // happened, down to its release.
    refusedHere = !TutorialManager::PressAllowed(node(), e.position);
    if (refusedHere) return;
    heldHere = true;
    if (AllowInteraction) actionOnMouseDown.Invoke();
}

void InteractionHandler::OnPointerUp(const PointerEventData&) {
    if (refusedHere) {
        refusedHere = false;
        return;
    }
    heldHere = false;
    if (!AllowInteraction) return;
    isBeignPressed = false;
    dragDetected = false;
    actionOnMouseUp.Invoke();
}

void InteractionHandler::Update() {
    // The input phase may have handed the press to another object since (a second finger
    // does not exist, but a lost focus lets go without telling us in every case).
    if (heldHere && Input::PressedNode() != node()) heldHere = false;
    if (refusedHere && Input::PressedNode() != node()) refusedHere = false;
    if (!heldHere || !AllowInteraction) return;
    isBeignPressed = true;
    actionOnPush.Invoke();
}

void InteractionHandler::LateUpdate() {
    if (!AllowInteraction || !isBeignPressed) return;
    xAxis = Input::GetAxis("Mouse X");
    yAxis = Input::GetAxis("Mouse Y");
    if (xAxis != 0.0f || yAxis != 0.0f) {
        actionOnDrag.Invoke();
        dragDetected = true;
    } else {
        dragDetected = false;
    }
}

void InteractionHandler::OnDisable() {
    heldHere = false;
    refusedHere = false;
}
