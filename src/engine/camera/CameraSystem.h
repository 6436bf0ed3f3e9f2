// CameraSystem: knows the enabled cameras and hands the main one's view to each frame.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/RegistrationList.h"

class Camera;

class CameraSystem : public EngineSystem {
public:
    void Register(Camera* camera);
    void Unregister(Camera* camera);
    Camera* Main() const;

    void Contribute(RenderFrame& frame) override;

private:
    RegistrationList<Camera> cameras;  // enabled, in the order they were enabled
};
