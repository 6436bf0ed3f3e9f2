#include "engine/camera/CameraSystem.h"

#include "engine/camera/Camera.h"

// Drawn last among the camera pieces: the brain (50) has placed the camera by then.
CARHOP_REGISTER_SYSTEM(CameraSystem, 55);

void CameraSystem::Register(Camera* camera) {
    cameras.Add(camera);
}

void CameraSystem::Unregister(Camera* camera) {
    cameras.Remove(camera);
}

Camera* CameraSystem::Main() const {
    if (Camera* c = cameras.FindIf([](Camera* c) { return c->node()->tag == "MainCamera"; }))
        return c;
    return cameras.First();
}

void CameraSystem::Contribute(RenderFrame& frame) {
    if (Camera* c = Main())
        c->FillView(frame.camera, frame.width, frame.height);
    else
        frame.camera = CameraView{};
}
