#include "game/kitchen/InteractionHandler.h"

#include "engine/content/FieldsImpl.h"
#include "engine/input/Input.h"

void InteractionHandler::Describe(Fields<InteractionHandler>& f) {
    f.Field("actionOnMouseDown", &InteractionHandler::actionOnMouseDown)
        .Field("actionOnPush", &InteractionHandler::actionOnPush)
        .Field("actionOnMouseUp", &InteractionHandler::actionOnMouseUp)
        .Field("actionOnDrag", &InteractionHandler::actionOnDrag);
}
CARHOP_REGISTER_COMPONENT(InteractionHandler);

void InteractionHandler::OnPointerDown(const PointerEventData&) {
    heldHere = true;
    if (AllowInteraction) actionOnMouseDown.Invoke();
}

void InteractionHandler::OnPointerUp(const PointerEventData&) {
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
}
