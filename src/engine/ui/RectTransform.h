// RectTransform: where a UI element sits inside its parent's rectangle.
//
// Layout space has y up, like the anchors: (0, 0) is the parent's bottom-left corner and
// (1, 1) its top-right; units are reference pixels of the canvas (see Canvas). For a parent
// rectangle P:
//   anchor box  A = [P.min + anchorMin * P.size, P.min + anchorMax * P.size]
//   size          = A.size + sizeDelta          (equal anchors: sizeDelta is the size;
//                                                anchors 0..1: sizeDelta is what it adds)
//   pivot point   = A.min + A.size * pivot + anchoredPosition
//   rectangle     = [pivot point - size * pivot, + size]
// The node's localScale (x, y) scales the element and everything below it about its pivot
// point, which is what popup scale animations rely on; its rotation and localPosition are
// not used by the UI. An inactive node is neither drawn nor hit, nor is anything below it.
// A node without a RectTransform under a canvas passes its parent's rectangle through.
//
// Window rectangles (what the renderer draws and the pointer hits) are window pixels with
// the origin top-left and y down: (x, y, width, height).
#pragma once

#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class RectTransform : public Behaviour {
public:
    static void Describe(Fields<RectTransform>& f);

    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 sizeDelta{100.0f, 100.0f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};

    // Places this element in a parent rectangle (layout space): its rectangle's min corner
    // and size, and its pivot point.
    void Place(glm::vec2 parentMin, glm::vec2 parentSize, glm::vec2& rectMin, glm::vec2& size,
               glm::vec2& pivotPoint) const;

    // The element's window rectangle, laid out now; false (and zero) when the node is
    // inactive or not under a live canvas.
    bool WindowRect(glm::vec4& rect) const;
    glm::vec4 WindowRect() const;
    // The rectangle in its parent's layout space (min x, min y, width, height) before its
    // own scale; false when not under a live canvas.
    bool LocalRect(glm::vec4& rect) const;

    // Anchors at the parent's corners and no size delta: fills the parent.
    void Stretch();

    // "anchoredPosition", "sizeDelta" (two values, or one for ".x" / ".y"), also "pivot",
    // "anchorMin", "anchorMax".
    bool AnimateProperty(std::string_view property, const float* values, int count) override;
};
