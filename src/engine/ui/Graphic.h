// Graphic: what a UI element draws (Image, Text): a colour and whether it catches the
// pointer. Only live (active and enabled) graphics are drawn or hit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/RenderFrame.h"

// What the layout hands a graphic for drawing.
struct UIDrawContext {
    glm::vec4 rect{0.0f};  // window pixels
    glm::vec4 clip{0.0f, 0.0f, -1.0f, -1.0f};
    float alpha = 1.0f;       // canvas groups above
    float pixelScale = 1.0f;  // window pixels per reference pixel here (canvas and scales)
    std::vector<std::string>* spareStrings = nullptr;  // buffers to reuse for long labels
};

class Graphic : public Behaviour {
public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;
    // Multiplies color when drawn. Owned by the colour transition of a button or toggle that
    // targets this graphic, so code that sets color never fights the pressed tint.
    glm::vec4 tint{1.0f};

    // The colour as drawn: color * tint, alpha also times the groups' alpha.
    glm::vec4 DrawColor(float groupAlpha) const {
        glm::vec4 c = color * tint;
        c.a *= groupAlpha;
        return c;
    }

    virtual void AppendDraw(std::vector<UIDraw>& out, const UIDrawContext& ctx) const = 0;

    // "color" (3 or 4 values), "color.a" / "alpha" (one).
    bool AnimateProperty(std::string_view property, const float* values, int count) override;

protected:
    // The authored fields every graphic has, for the Describe of a concrete one.
    template <class T>
    static void DescribeGraphic(Fields<T>& f) {
        f.Field("color", static_cast<glm::vec4 T::*>(&Graphic::color))
            .Field("raycastTarget", static_cast<bool T::*>(&Graphic::raycastTarget));
    }
};
