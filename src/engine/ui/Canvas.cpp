/*
 * Derives the scale of a UI tree from the window size, and enters the canvas in the UI system
 * while it is enabled. The engine's window size is read on each call, so a resize shows in the
 * next result.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"
#include "engine/ui/UISystem.h"

void Canvas::Describe(Fields<Canvas>& f) {
    f.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder);
}
CARHOP_REGISTER_COMPONENT(Canvas);

float Canvas::ScaleFactorFor(glm::vec2 ref, float match, glm::vec2 window) {
    // Written as a negated test so that NaN sizes fail it too.
    if (!(ref.x > 0.0f && ref.y > 0.0f && window.x > 0.0f && window.y > 0.0f)) return 1.0f;
    if (!std::isfinite(match)) match = 0.5f;
    match = std::clamp(match, 0.0f, 1.0f);
    const float logW = std::log2(window.x / ref.x);
    const float logH = std::log2(window.y / ref.y);
    // For a 1080x1920 reference and a 2160x1920 window, logW is 1 and logH 0; a match of 0.5 gives
    // 2^0.5, about 1.41.
    const float s = std::exp2(logW + (logH - logW) * match);
    return std::isfinite(s) && s > 0.0f ? s : 1.0f;
}

float Canvas::ScaleFactor() const {
    const Engine& e = Engine::Get();
    return ScaleFactorFor(
        referenceResolution, matchWidthOrHeight,
        {static_cast<float>(e.ScreenWidth()), static_cast<float>(e.ScreenHeight())});
}

glm::vec2 Canvas::CanvasSize() const {
    const Engine& e = Engine::Get();
    return glm::vec2(static_cast<float>(e.ScreenWidth()), static_cast<float>(e.ScreenHeight())) /
           ScaleFactor();
}

void Canvas::OnEnable() {
    if (UISystem* ui = UISystem::Current()) ui->AddCanvas(this);
}

void Canvas::OnDisable() {
    if (UISystem* ui = UISystem::Current()) ui->RemoveCanvas(this);
}
