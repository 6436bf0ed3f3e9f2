#include "game/debug/Rotate.h"

#include <cmath>

#include "engine/content/FieldsImpl.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

void Rotate::Describe(Fields<Rotate>&) {}
CARHOP_REGISTER_COMPONENT(Rotate);

void Rotate::Start() {
    angle = node()->eulerAngles();
}

void Rotate::Update() {
    // Kept within a turn, so hours of spinning do not wear the float's precision away.
    angle.y = std::fmod(angle.y + kDegreesPerSecond * Time::deltaTime, 360.0f);
    node()->SetEulerAngles(angle);
}
