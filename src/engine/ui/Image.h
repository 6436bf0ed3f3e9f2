// Image: a filled rectangle, optionally an icon of the renderer's atlas ("circle", "star",
// "coin", "lock", "check", "plus", "minus", "donut", ...; an unknown name draws a neutral
// placeholder), with rounded corners and a partial fill (progress bars, radial timers).
//
// fillOrigin: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom,
// 1 right, 2 top, 3 left. fillAmount is clamped to 0..1 when drawn. preserveAspect draws an
// icon square in the middle of the rectangle (the whole rectangle still catches hits).
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"

class Image : public Graphic {
public:
    static void Describe(Fields<Image>& f);

    std::string icon;           // empty: a plain colour
    float cornerRadius = 0.0f;  // reference pixels
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    void SetFillAmount(float amount) { fillAmount = amount; }
    void SetIcon(std::string name) { icon = std::move(name); }

    void AppendDraw(std::vector<UIDraw>& out, const UIDrawContext& ctx) const override;
    // Graphic's colour properties and "fillAmount" (one value).
    bool AnimateProperty(std::string_view property, const float* values, int count) override;
};
