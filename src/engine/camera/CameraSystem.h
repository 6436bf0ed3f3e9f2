// CameraSystem: knows the enabled cameras and hands the main one's view to each frame.
#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

class Camera;

class CameraSystem : public EngineSystem {
public:
    void Register(Camera* camera);
    void Unregister(Camera* camera);
    Camera* Main() const;
    const std::vector<Camera*>& Cameras() const { return cameras; }

    void Contribute(RenderFrame& frame) override;

private:
    std::vector<Camera*> cameras;  // enabled, in the order they were enabled
};
