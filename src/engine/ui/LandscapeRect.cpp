/*
 * Swaps a RectTransform between two stored placements as the window changes shape. Awake saves the
 * loaded values, and Apply then writes either those or this component's own fields. Awake has to
 * run before the first Apply, which does nothing until a placement is captured.
 */
#include "engine/ui/LandscapeRect.h"

#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

void LandscapeRect::Describe(Fields<LandscapeRect>& f) {
    f.Field("anchorMin", &LandscapeRect::anchorMin)
        .Field("anchorMax", &LandscapeRect::anchorMax)
        .Field("pivot", &LandscapeRect::pivot)
        .Field("sizeDelta", &LandscapeRect::sizeDelta)
        .Field("anchoredPosition", &LandscapeRect::anchoredPosition);
}
CARHOP_REGISTER_COMPONENT(LandscapeRect);

namespace {
bool WindowIsLandscape() {
    const Engine* e = Engine::Current();
    // A square window counts as portrait, and so does having no engine.
    return e && e->ScreenWidth() > e->ScreenHeight();
}
}  // namespace

void LandscapeRect::Awake() {
    if (RectTransform* rt = GetComponent<RectTransform>()) {
        portrait = {rt->anchorMin, rt->anchorMax, rt->pivot, rt->sizeDelta, rt->anchoredPosition};
        captured = true;
    }
}

void LandscapeRect::OnEnable() {
    Apply(WindowIsLandscape());
}

void LandscapeRect::Update() {
    const bool landscape = WindowIsLandscape();
    // Writes only on a change of orientation, so values set by other code last until the next
    // swap.
    if (landscape != applied) Apply(landscape);
}

void LandscapeRect::OnDisable() {
    Apply(false);
}

void LandscapeRect::Apply(bool landscape) {
    RectTransform* rt = GetComponent<RectTransform>();
    // Without a captured placement, portrait is all zeros and would collapse the element.
    if (!rt || !captured) return;
    const Placement p =
        landscape ? Placement{anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition} : portrait;
    rt->anchorMin = p.anchorMin;
    rt->anchorMax = p.anchorMax;
    rt->pivot = p.pivot;
    rt->sizeDelta = p.sizeDelta;
    rt->anchoredPosition = p.anchoredPosition;
    applied = landscape;
}
