#include "engine/camera/CameraSystem.h"

#include <algorithm>

#include "engine/camera/Camera.h"

// Drawn last among the camera pieces: the brain (50) has placed the camera by then.
CARHOP_REGISTER_SYSTEM(CameraSystem, 55);

void CameraSystem::Register(Camera* camera) {
    if (std::find(cameras.begin(), cameras.end(), camera) == cameras.end())
        cameras.push_back(camera);
}

void CameraSystem::Unregister(Camera* camera) {
    auto it = std::find(cameras.begin(), cameras.end(), camera);
    if (it != cameras.end()) cameras.erase(it);
}

Camera* CameraSystem::Main() const {
    for (Camera* c : cameras)
        if (c->node()->tag == "MainCamera") return c;
    return cameras.empty() ? nullptr : cameras.front();
}

void CameraSystem::Contribute(RenderFrame& frame) {
    if (Camera* c = Main())
        c->FillView(frame.camera, frame.width, frame.height);
    else
        frame.camera = CameraView{};
}
