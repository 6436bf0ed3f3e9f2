/*
 * Positions a node's active children in rows by rewriting their anchors, pivot, size and position
 * every frame in LateUpdate. Row, column and grid share one algorithm and differ only in the
 * number of columns. Arrange measures first, because centring needs the widest row, then places
 * the children in a second walk. Both walks must skip the same children and choose the same sizes,
 * or the placement will not match the measurements.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/FieldsImpl.h"
#include "engine/Node.h"
#include "engine/ui/RectTransform.h"

CARHOP_ENUM_NAMES(LayoutDirection, {{"Horizontal", LayoutDirection::Horizontal},
                                    {"Vertical", LayoutDirection::Vertical},
                                    {"Grid", LayoutDirection::Grid}});
CARHOP_ENUM_NAMES(LayoutAlignment,
                  {{"Start", LayoutAlignment::Start}, {"Center", LayoutAlignment::Center}});

void LayoutGroup::Describe(Fields<LayoutGroup>& f) {
    f.Field("direction", &LayoutGroup::direction)
        .Field("alignment", &LayoutGroup::alignment)
        .Field("spacing", &LayoutGroup::spacing)
        .Field("padding", &LayoutGroup::padding)
        .Field("cellSize", &LayoutGroup::cellSize)
        .Field("columns", &LayoutGroup::columns)
        .Field("fitContent", &LayoutGroup::fitContent);
}
CARHOP_REGISTER_COMPONENT(LayoutGroup);

void LayoutGroup::LateUpdate() {
    Arrange();
}

void LayoutGroup::Arrange() {
    Node* self = node();
    RectTransform* own = GetComponent<RectTransform>();
    if (!own) return;
    glm::vec4 local{0.0f};
    // Stretched anchors make sizeDelta differ from the real width, so the laid-out rectangle is
    // preferred; sizeDelta.x is the fallback when there is none.
    const float width = own->LocalRect(local) ? local.z : own->sizeDelta.x;
    // A row gets so many columns that index % cols never returns to 0, so it does not wrap; a grid
    // has at least one, which keeps the modulo valid.
    const int cols = direction == LayoutDirection::Grid         ? std::max(1, columns)
                     : direction == LayoutDirection::Horizontal ? 1 << 30
                                                                : 1;
    // First pass: the cells and the widest row, for centring and fitting.
    int index = 0;
    glm::vec2 cell = cellSize;
    float rowHeight = 0.0f, usedWidth = 0.0f, cursorX = 0.0f, totalHeight = 0.0f;
    int placed = 0;
    for (std::size_t i = 0; i < self->childCount(); ++i) {
        Node* child = self->GetChild(i);
        auto* rt = child->activeSelf() ? child->GetComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        // A cell counts only when both sides are positive; otherwise each child keeps its own
        // size.
        const glm::vec2 size = (cell.x > 0.0f && cell.y > 0.0f) ? cell : rt->sizeDelta;
        const int col = index % cols;
        // A new row closes the previous one. Three 100 by 50 cells in two columns with spacing 10
        // give usedWidth 210 and totalHeight 60 + 50 = 110.
        if (col == 0 && index > 0) {
            totalHeight += rowHeight + spacing.y;
            rowHeight = 0.0f;
            cursorX = 0.0f;
        }
        cursorX += (col > 0 ? spacing.x : 0.0f) + size.x;
        usedWidth = std::max(usedWidth, cursorX);
        rowHeight = std::max(rowHeight, size.y);
        ++index;
        ++placed;
    }
    // The last row is added without spacing after it; with no children the height stays 0.
    if (placed > 0) totalHeight += rowHeight;
    // With width 300 and usedWidth 210 the start is 45. Rows too wide to centre begin at the left
    // padding instead of running off to the left.
    const float startX = alignment == LayoutAlignment::Center
                             ? std::max(padding.x, (width - usedWidth) * 0.5f)
                             : padding.x;
    index = 0;
    float y = padding.z;
    float x = startX;
    rowHeight = 0.0f;
    for (std::size_t i = 0; i < self->childCount(); ++i) {
        Node* child = self->GetChild(i);
        auto* rt = child->activeSelf() ? child->GetComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        const glm::vec2 size = (cell.x > 0.0f && cell.y > 0.0f) ? cell : rt->sizeDelta;
        const int col = index % cols;
        if (col == 0 && index > 0) {
            y += rowHeight + spacing.y;
            rowHeight = 0.0f;
            x = startX;
        } else if (col > 0) {
            x += spacing.x;
        }
        // With anchors and pivot at the top-left, anchoredPosition is the child's own top-left
        // corner; y is negated because layout space points up.
        rt->anchorMin = rt->anchorMax = glm::vec2(0.0f, 1.0f);
        rt->pivot = glm::vec2(0.0f, 1.0f);
        rt->sizeDelta = size;
        rt->anchoredPosition = glm::vec2(x, -y);
        x += size.x;
        rowHeight = std::max(rowHeight, size.y);
        ++index;
    }
    // Changes only the axis along which the content grows, adding the padding on both sides; an
    // empty group shrinks to its padding.
    if (fitContent) {
        if (direction == LayoutDirection::Horizontal)
            own->sizeDelta.x = padding.x + padding.y + usedWidth;
        else
            own->sizeDelta.y = padding.z + padding.w + totalHeight;
    }
}
