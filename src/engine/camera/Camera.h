// Camera: a viewpoint the scene is drawn from.
//
// Convention: a camera looks down its node's local +Z (Node::forward()) with local +Y up.
// The world is right-handed, so the screen's right-hand side is the node's local -X; the
// image is never mirrored. Moving or turning the node moves the view; the node's scale is
// ignored.
//
// Screen points are window pixels with the origin at the top-left corner and y down, sized
// by Engine::ScreenWidth()/ScreenHeight().
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ray.h"
#include "engine/core/RenderFrame.h"

template <class T>
class Fields;

class Camera : public Behaviour {
public:
    static void Describe(Fields<Camera>& f);

    bool perspective = true;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the view height in world units, when not perspective
    float nearClip = 0.1f;
    float farClip = 500.0f;
    std::uint32_t cullingMask = 0xffffffffu;  // bit per render layer
    glm::vec4 clearColor{0.53f, 0.78f, 0.92f, 1.0f};

    // The enabled camera whose node is tagged "MainCamera", else the first enabled camera
    // (in the order they were enabled); null when there is none.
    static Camera* main();

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    // Width over height of the window (1 when the window has no height).
    static float ScreenAspect();

    // The ray from the camera through a window pixel; it starts on the near plane.
    Ray ScreenPointToRay(glm::vec2 screenPixels) const;
    // x, y: window pixels (top-left origin); z: distance in front of the camera along its
    // forward axis, negative for points behind it (x and y are then meaningless).
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    // The inverse: the world point at window pixel (x, y) and distance z in front of the
    // camera along its forward axis, so ScreenToWorldPoint(WorldToScreenPoint(p)) is p.
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;

    // Fills a render frame's camera for a viewport of the frame's size.
    void FillView(CameraView& view, int width, int height) const;

    void OnEnable() override;
    void OnDisable() override;
};
