/*
 * Awake turns speed into a rotation about x once; later changes to speed do not reach FixedUpdate.
 */
#include "game/orders/WheelSpin.h"

#include "engine/content/FieldsImpl.h"

void WheelSpin::Describe(Fields<WheelSpin>& f) {
    f.Field("speed", &WheelSpin::speed);
}
CARHOP_REGISTER_COMPONENT(WheelSpin);

void WheelSpin::Awake() {
    rotation = glm::vec3(speed, 0.0f, 0.0f);
}

void WheelSpin::FixedUpdate() {
    if (spin) node()->Rotate(rotation);
}
