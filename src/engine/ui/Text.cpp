/*
 * Turns a label into one text draw: its inspector fields are copied into a UIDraw together with
 * the rectangle, clip and alpha handed down by the UI walk.
 */
#include "engine/ui/Text.h"

#include "engine/content/FieldsImpl.h"

void Text::Describe(Fields<Text>& f) {
    DescribeGraphic(f);
    f.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("bold", &Text::bold)
        .Method("SetText", &Text::SetText);
}
CARHOP_REGISTER_COMPONENT(Text);

Text::Text() {
    raycastTarget = false;
    color = {0.196f, 0.196f, 0.196f, 1.0f};
}

void Text::AppendDraw(std::vector<UIDraw>& out, const UIDrawContext& ctx) const {
    if (text.empty()) return;
    const glm::vec4 c = DrawColor(ctx.alpha);
    // The negated comparison also rejects a NaN size, which `fontSize <= 0.0f` would let through.
    if (c.a <= 0.0f || !(fontSize > 0.0f)) return;
    UIDraw& d = out.emplace_back();
    d.kind = UIDrawKind::Text;
    d.rect = ctx.rect;
    d.clip = ctx.clip;
    d.color = c;
    RenderFrame::Recycle(ctx.spareStrings, d.text, text);
    // At pixelScale 0.5, fontSize 40 draws at 20.
    d.fontSize = fontSize * ctx.pixelScale;
    d.align = alignment;
    d.wrap = wrap;
    d.bold = bold;
}
