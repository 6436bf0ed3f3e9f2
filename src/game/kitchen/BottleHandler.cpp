/*
 * Finds the bottle's animator and collider on creation and raises canApplyIng from an animation
 * event; DishMachineConfig lowers that flag before each trip and waits for it to pour.
 */
#include "game/kitchen/BottleHandler.h"

#include "engine/anim/Animator.h"
#include "engine/content/FieldsImpl.h"
#include "engine/physics/Collider.h"

void BottleHandler::Describe(Fields<BottleHandler>& f) {
    f.Field("machineName", &BottleHandler::machineName)
        .Field("ingId", &BottleHandler::ingId, Required)
        .Method("ReachFuntionPoint", &BottleHandler::ReachFuntionPoint);
}
CARHOP_REGISTER_COMPONENT(BottleHandler);

void BottleHandler::Awake() {
    myAnim = GetComponent<Animator>();
    myCol = GetComponent<Collider>();
}

void BottleHandler::ReachFuntionPoint() {
    canApplyIng = true;
}
