/*
 * Lets content place viewpoints in a scene and keeps the brain's list of them current: enabling
 * adds this one, disabling removes it, and the pose is read from the node at each call.
 */
#include "engine/camera/VirtualCamera.h"

#include "engine/camera/CameraBrainSystem.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"

void VirtualCamera::Describe(Fields<VirtualCamera>& f) {
    f.Field("priority", &VirtualCamera::priority).Field("fieldOfView", &VirtualCamera::fieldOfView);
}
CARHOP_REGISTER_COMPONENT(VirtualCamera);

namespace {
// Null without a current engine, so enabling or disabling then does nothing.
CameraBrainSystem* System() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<CameraBrainSystem>() : nullptr;
}
}  // namespace

glm::vec3 VirtualCamera::position() const {
    return node()->position();
}
glm::quat VirtualCamera::rotation() const {
    return node()->rotation();
}

void VirtualCamera::OnEnable() {
    if (CameraBrainSystem* s = System()) s->AddLive(this);
}

void VirtualCamera::OnDisable() {
    if (CameraBrainSystem* s = System()) s->RemoveLive(this);
}
