// LayoutGroup: places the active children of a UI element in a row, a column or a grid,
// in sibling order, and can grow the element to fit them (scroll view content).
//
// Children are anchored and pivoted at the top-left corner of this element; their size is
// `cellSize` when set (and written to them), else their own sizeDelta. With
// `alignment` "center" the row (or each grid row) is centred across the element's width.
#pragma once

#include <glm/glm.hpp>

#include "engine/Behaviour.h"

template <class T>
class Fields;

enum class LayoutDirection { Horizontal, Vertical, Grid };
enum class LayoutAlignment { Start, Center };

class LayoutGroup : public Behaviour {
public:
    static void Describe(Fields<LayoutGroup>& f);

    LayoutDirection direction = LayoutDirection::Vertical;
    LayoutAlignment alignment = LayoutAlignment::Start;
    glm::vec2 spacing{0.0f};
    glm::vec4 padding{0.0f};  // left, right, top, bottom (reference pixels)
    glm::vec2 cellSize{0.0f};
    int columns = 2;          // grid only
    bool fitContent = false;  // grow this element's height (vertical, grid) or width (row)

    void LateUpdate() override;
    // Lays the children out now (LateUpdate does it every frame).
    void Arrange();
};
