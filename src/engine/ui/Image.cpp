/*
 * Turns an image's settings into one draw record for the renderer. AppendDraw checks colour and
 * fill, works out the rectangle and appends a single UIDraw, or nothing when the result would be
 * invisible. Setters and animation store fillAmount raw; it is clamped only at draw time.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/content/FieldsImpl.h"

void Image::Describe(Fields<Image>& f) {
    DescribeGraphic(f);
    f.Field("icon", &Image::icon)
        .Field("cornerRadius", &Image::cornerRadius)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Method("SetFillAmount", &Image::SetFillAmount)
        .Method("SetIcon", &Image::SetIcon);
}
CARHOP_REGISTER_COMPONENT(Image);

void Image::AppendDraw(std::vector<UIDraw>& out, const UIDrawContext& ctx) const {
    const glm::vec4 c = DrawColor(ctx.alpha);
    if (c.a <= 0.0f) return;
    // NaN or infinity counts as full, since std::clamp would let NaN through; 1.7 draws as 1.
    float amount = std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 1.0f;
    // With FillMethod::None the amount is ignored, so a zero there still draws the whole
    // rectangle.
    if (fillMethod != FillMethod::None && amount <= 0.0f) return;
    UIDraw& d = out.emplace_back();
    d.kind = UIDrawKind::Rect;
    d.rect = ctx.rect;
    if (preserveAspect && !icon.empty()) {
        // The largest square that fits, centred: a 200 by 80 rectangle at x 10 gives side 80 and x
        // 10 + 60 = 70.
        const float side = std::min(ctx.rect.z, ctx.rect.w);
        d.rect = {ctx.rect.x + (ctx.rect.z - side) * 0.5f, ctx.rect.y + (ctx.rect.w - side) * 0.5f,
                  side, side};
    }
    d.clip = ctx.clip;
    d.color = c;
    d.cornerRadius = std::max(0.0f, cornerRadius) * ctx.pixelScale;
    d.fill = fillMethod;
    d.fillAmount = fillMethod == FillMethod::None ? 1.0f : amount;
    d.fillClockwise = fillClockwise;
    d.fillOrigin = fillOrigin;
    RenderFrame::Recycle(ctx.spareStrings, d.icon, icon);
}

bool Image::AnimateProperty(std::string_view property, const float* values, int count) {
    if (property == "fillAmount") {
        if (!values || count < 1) return false;
        fillAmount = values[0];
        return true;
    }
    return Graphic::AnimateProperty(property, values, count);
}
