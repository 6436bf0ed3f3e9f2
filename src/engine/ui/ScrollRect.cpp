/*
 * Scrolls a content rectangle inside a viewport by changing only the content's anchoredPosition.
 * Extents is the common base: it measures both rectangles in the viewport's layout space, and
 * dragging, clamping and the normalized positions all work from those numbers. When it fails, the
 * scroll methods change nothing and the getters return their start position. Each axis is handled
 * alone, with index 0 for x and 1 for y.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/ui/UISystem.h"

void ScrollRect::Describe(Fields<ScrollRect>& f) {
    f.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("vertical", &ScrollRect::vertical)
        .Field("horizontal", &ScrollRect::horizontal)
        .Method("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition)
        .Method("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition);
}
CARHOP_REGISTER_COMPONENT(ScrollRect);

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* v = viewport.Get()) return v;
    return node() ? node()->GetComponent<RectTransform>() : nullptr;
}

void ScrollRect::Start() {
    RectTransform* view = Viewport();
    RectTransform* c = content.Get();
    // Only reports the problem, once at start; Extents makes the same test on each call and
    // refuses to scroll.
    if (c && view && c->node()->parent() != view->node())
        Log::Error("ScrollRect on '" + node()->Path() + "': its content '" + c->node()->Path() +
                   "' is not a child of its viewport, so it will not scroll");
}

void ScrollRect::OnEnable() {
    if (UISystem* ui = UISystem::Current()) ui->AddScrollRect(this);
}

void ScrollRect::OnDisable() {
    if (UISystem* ui = UISystem::Current()) ui->RemoveScrollRect(this);
}

bool ScrollRect::Extents(glm::vec2& viewMin, glm::vec2& viewMax, glm::vec2& contentMin,
                         glm::vec2& contentMax, glm::vec2& pixelsPerUnit) const {
    RectTransform* view = Viewport();
    RectTransform* c = content.Get();
    UISystem* ui = UISystem::Current();
    // Place below takes the viewport as the content's parent rectangle, so the numbers hold only
    // for a direct child.
    if (!view || !c || !ui || c->node()->parent() != view->node()) return false;
    UINodeFrame vf;
    if (!ui->FrameOf(view->node(), vf)) return false;
    viewMin = vf.rectMin;
    viewMax = vf.rectMin + vf.size;
    glm::vec2 rMin, size, pivotPoint;
    // Computed from the content's current fields, so a Clamp right after a move sees the new
    // position.
    c->Place(vf.rectMin, vf.size, rMin, size, pivotPoint);
    const glm::vec2 s(c->node()->localScale());
    const glm::vec2 a = pivotPoint + s * (rMin - pivotPoint);
    const glm::vec2 b = pivotPoint + s * (rMin + size - pivotPoint);
    // A negative scale mirrors the corners about the pivot point, so they are sorted again.
    contentMin = glm::min(a, b);
    contentMax = glm::max(a, b);
    pixelsPerUnit = vf.contentToWindowScale;
    return std::isfinite(contentMin.x) && std::isfinite(contentMin.y) &&
           std::isfinite(contentMax.x) && std::isfinite(contentMax.y);
}

float ScrollRect::Normalized(int axis) const {
    glm::vec2 vMin, vMax, cMin, cMax, k;
    if (!Extents(vMin, vMax, cMin, cMax, k)) return axis == 1 ? 1.0f : 0.0f;
    const float hidden = (cMax[axis] - cMin[axis]) - (vMax[axis] - vMin[axis]);
    // Content that fits has nothing to scroll and would divide by zero or less; it reports top or
    // left.
    if (hidden <= 0.0f) return axis == 1 ? 1.0f : 0.0f;
    // Layout y points up, so 1 is the top: view 0..300 and content -200..300 hide 200, and (0 +
    // 200) / 200 = 1.
    return std::clamp((vMin[axis] - cMin[axis]) / hidden, 0.0f, 1.0f);
}

void ScrollRect::SetNormalized(int axis, float value) {
    RectTransform* c = content.Get();
    glm::vec2 vMin, vMax, cMin, cMax, k;
    if (!c || !std::isfinite(value) || !Extents(vMin, vMax, cMin, cMax, k)) return;
    const float hidden = (cMax[axis] - cMin[axis]) - (vMax[axis] - vMin[axis]);
    if (hidden <= 0.0f) return;
    value = std::clamp(value, 0.0f, 1.0f);
    // Moves by the gap between the wanted and the current minimum. For that same content, 0.25
    // wants the minimum at -50, so it moves by 150.
    c->anchoredPosition[axis] += (vMin[axis] - value * hidden) - cMin[axis];
}

float ScrollRect::verticalNormalizedPosition() const {
    return Normalized(1);
}
void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalized(1, value);
}
float ScrollRect::horizontalNormalizedPosition() const {
    return Normalized(0);
}
void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalized(0, value);
}

void ScrollRect::Clamp() {
    RectTransform* c = content.Get();
    glm::vec2 vMin, vMax, cMin, cMax, k;
    if (!c || !Extents(vMin, vMax, cMin, cMax, k)) return;
    for (int axis = 0; axis < 2; ++axis) {
        // Content no larger than the view is left where it is. Larger content can leave a gap at
        // one end only, hence the else.
        if ((cMax[axis] - cMin[axis]) <= (vMax[axis] - vMin[axis])) continue;
        if (cMin[axis] > vMin[axis])
            c->anchoredPosition[axis] += vMin[axis] - cMin[axis];
        else if (cMax[axis] < vMax[axis])
            c->anchoredPosition[axis] += vMax[axis] - cMax[axis];
    }
}

void ScrollRect::OnDrag(const PointerEventData& data) {
    RectTransform* c = content.Get();
    glm::vec2 vMin, vMax, cMin, cMax, k;
    if (!c || !Extents(vMin, vMax, cMin, cMax, k)) return;
    const bool axes[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        // A scale near zero would turn a small drag into a huge jump.
        if (!axes[axis] || std::fabs(k[axis]) < 1e-6f) continue;
        if ((cMax[axis] - cMin[axis]) <= (vMax[axis] - vMin[axis])) continue;
        // Window pixels to layout units; the y axis flips (window y runs down).
        const float d = data.delta[axis] / k[axis];
        if (std::isfinite(d)) c->anchoredPosition[axis] += d;
    }
    // The loop adds the full drag without regard to the ends; this pulls back any overshoot.
    Clamp();
}

void ScrollRect::LateUpdate() {
    Clamp();
}
