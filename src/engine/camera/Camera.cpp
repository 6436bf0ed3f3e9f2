/*
 * Turns the node's pose and the lens fields into matrices, and converts between window pixels and
 * world points with the same geometry written out by hand. Nodes face +Z while the projection
 * expects -Z, so the conversions go through a half turn about Y, as a matrix or through ToView.
 * Enabling and disabling a camera adds it to and removes it from CameraSystem, which main() asks.
 * The pixel conversions take their size from the current Engine but FillView from its arguments,
 * so they match only when the aspect is the same.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera/CameraSystem.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"

void Camera::Describe(Fields<Camera>& f) {
    f.Field("perspective", &Camera::perspective)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("clearColor", &Camera::clearColor);
}
CARHOP_REGISTER_COMPONENT(Camera);

namespace {
// The camera's local axes (forward +Z) turned into the view space the projection expects
// (forward -Z): half a turn about Y.
constexpr glm::vec3 ToView(glm::vec3 local) {
    // Applying it twice gives the input back: (1, 2, 3) becomes (-1, 2, -3) and then (1, 2, 3)
    // again, so it serves both directions.
    return {-local.x, local.y, -local.z};
}

CameraSystem* System() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<CameraSystem>() : nullptr;
}
}  // namespace

Camera* Camera::main() {
    CameraSystem* s = System();
    return s ? s->Main() : nullptr;
}

void Camera::OnEnable() {
    if (CameraSystem* s = System()) s->Register(this);
}

void Camera::OnDisable() {
    if (CameraSystem* s = System()) s->Unregister(this);
}

float Camera::ScreenAspect() {
    Engine* e = Engine::Current();
    if (!e || e->ScreenHeight() <= 0 || e->ScreenWidth() <= 0) return 1.0f;
    return static_cast<float>(e->ScreenWidth()) / static_cast<float>(e->ScreenHeight());
}

glm::mat4 Camera::ViewMatrix() const {
    // The conjugate used below is the inverse only for a unit quaternion.
    const glm::quat r = node()->rotation();
    const glm::vec3 p = node()->position();
    // world -> camera local (inverse rigid pose), then local -> view space.
    glm::mat4 toLocal = glm::mat4_cast(glm::conjugate(r)) * glm::translate(glm::mat4(1.0f), -p);
    // The matrix form of ToView; the two must stay the same turn or picking will not match the
    // picture.
    const glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, -1.0f));
    return flip * toLocal;
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    // Written as a negated test so that NaN also falls back to 1.
    if (!(aspect > 0.0f)) aspect = 1.0f;
    // Perspective needs a near plane above zero, and far must stay beyond near or the depth range
    // collapses: near 0.1 keeps far at 0.1001 or more.
    const float n = std::max(nearClip, 1e-4f);
    const float f = std::max(farClip, n * 1.001f);
    if (perspective) {
        // Near 180 degrees the tangent of the half angle runs off to infinity. The pixel
        // conversions use the same limits.
        const float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
        return glm::perspective(glm::radians(fov), aspect, n, f);
    }
    const float h = orthographicSize;
    return glm::ortho(-h * aspect, h * aspect, -h, h, n, f);
}

Ray Camera::ScreenPointToRay(glm::vec2 px) const {
    Engine* e = Engine::Current();
    const float w = e ? static_cast<float>(std::max(1, e->ScreenWidth())) : 1.0f;
    const float h = e ? static_cast<float>(std::max(1, e->ScreenHeight())) : 1.0f;
    const float aspect = w / h;
    // Pixels to -1..1 with y turned upward: in an 800x600 window (400, 300) becomes (0, 0) and (0,
    // 0) becomes (-1, 1).
    const glm::vec2 ndc{2.0f * px.x / w - 1.0f, 1.0f - 2.0f * px.y / h};
    const glm::quat r = node()->rotation();
    const glm::vec3 p = node()->position();
    Ray ray;
    if (perspective) {
        // Half the view's height at distance 1: a field of view of 90 gives 1.
        const float t = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
        // A point at view depth 1; ToView is its own inverse.
        const glm::vec3 local = ToView({ndc.x * t * aspect, ndc.y * t, -1.0f});
        const glm::vec3 dir = r * local;
        // `dir` still has a forward part of exactly 1 here, so this lands on the flat near plane.
        // Normalizing first would put off-centre origins short of it.
        ray.origin = p + dir * nearClip;
        ray.direction = glm::normalize(dir);
    } else {
        const float s = orthographicSize;
        // Without perspective the rays are parallel: the pixel moves the origin and the direction
        // stays the camera's forward.
        const glm::vec3 local = ToView({ndc.x * s * aspect, ndc.y * s, -nearClip});
        ray.origin = p + r * local;
        ray.direction = r * glm::vec3(0.0f, 0.0f, 1.0f);
    }
    return ray;
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    Engine* e = Engine::Current();
    const float w = e ? static_cast<float>(std::max(1, e->ScreenWidth())) : 1.0f;
    const float h = e ? static_cast<float>(std::max(1, e->ScreenHeight())) : 1.0f;
    const glm::vec3 local = glm::conjugate(node()->rotation()) * (world - node()->position());
    const float depth = local.z;  // along forward
    const glm::vec3 v = ToView(local);
    glm::vec2 ndc;
    if (perspective) {
        const float t = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
        // Keeps a point level with the camera from dividing by zero; otherwise -v.z is simply the
        // depth.
        const float d = std::abs(depth) > 1e-12f ? -v.z : 1e-12f;
        ndc = {v.x / (d * t * (w / h)), v.y / (d * t)};
    } else {
        const float s = orthographicSize > 0.0f ? orthographicSize : 1.0f;
        ndc = {v.x / (s * (w / h)), v.y / s};
    }
    // Undoes the pixel mapping: at a width of 800, ndc.x of 0.5 gives 600. Depth passes through so
    // ScreenToWorldPoint can use it.
    return {(ndc.x + 1.0f) * 0.5f * w, (1.0f - ndc.y) * 0.5f * h, depth};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    Engine* e = Engine::Current();
    const float w = e ? static_cast<float>(std::max(1, e->ScreenWidth())) : 1.0f;
    const float h = e ? static_cast<float>(std::max(1, e->ScreenHeight())) : 1.0f;
    const glm::vec2 ndc{2.0f * screen.x / w - 1.0f, 1.0f - 2.0f * screen.y / h};
    glm::vec3 view;
    if (perspective) {
        const float t = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
        // The view widens with distance, so x and y scale with screen.z; in the orthographic case
        // they do not.
        view = {ndc.x * t * (w / h) * screen.z, ndc.y * t * screen.z, -screen.z};
    } else {
        const float s = orthographicSize;
        view = {ndc.x * s * (w / h), ndc.y * s, -screen.z};
    }
    return node()->position() + node()->rotation() * ToView(view);
}

void Camera::FillView(CameraView& view, int width, int height) const {
    const float aspect =
        height > 0 && width > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    view.view = ViewMatrix();
    view.projection = ProjectionMatrix(aspect);
    view.position = node()->position();
    view.fieldOfView = fieldOfView;
    view.nearClip = nearClip;
    view.farClip = farClip;
    view.cullingMask = cullingMask;
    view.clearColor = clearColor;
}
