/*
 * Places a node's active children in rows of equal cells, from the top left, by writing their
 * anchors, size and position. Arrange settles the column count, counts the children, places them
 * and may then fit its own height to the rows. The group is listed with the UI system while
 * enabled.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/content/FieldsImpl.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

void GridLayoutGroup::Describe(Fields<GridLayoutGroup>& f) {
    f.Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("padding", &GridLayoutGroup::padding)
        .Field("constraintCount", &GridLayoutGroup::constraintCount)
        .Field("fitHeight", &GridLayoutGroup::fitHeight)
        .Field("centerRows", &GridLayoutGroup::centerRows)
        .Method("Arrange", &GridLayoutGroup::Arrange);
}
CARHOP_REGISTER_COMPONENT(GridLayoutGroup);

void GridLayoutGroup::OnEnable() {
    if (UISystem* ui = UISystem::Current()) ui->AddLayoutGroup(this);
}

void GridLayoutGroup::OnDisable() {
    if (UISystem* ui = UISystem::Current()) ui->RemoveLayoutGroup(this);
}

void GridLayoutGroup::Arrange() {
    Node* n = node();
    RectTransform* self = n ? n->GetComponent<RectTransform>() : nullptr;
    UISystem* ui = UISystem::Current();
    if (!self || !ui) return;

    int cols = constraintCount;
    UINodeFrame frame;
    const bool haveFrame = ui->FrameOfWithoutArranging(n, frame);
    if (cols <= 0) {
        // As many as fit: needs our own width, laid out without re-arranging anyone.
        const float step = cellSize.x + spacing.x;
        cols = 1;
        if (step > 0.0f && haveFrame) {
            // One spacing is added because n cells have n-1 gaps. Width 310, paddings of 10, cells
            // of 90 and spacing 10 give 300 / 100 = 3 columns; without it 290 would give 2.
            const float room = frame.size.x - padding.x - padding.y + spacing.x;
            if (std::isfinite(room)) cols = std::max(1, static_cast<int>(std::floor(room / step)));
        }
    }
    // cols is at least 1 here, which the divisions below rely on.
    cols = std::min(cols, 10000);
    lastColumns = cols;

    auto placeable = [](Node* k) {
        return k->activeSelf() && !k->IsDestroying() && k->GetComponent<RectTransform>();
    };
    // Counted ahead because centring needs to know how short the last row is: 7 children in 3
    // columns leave 7 - 6 = 1 for row 2.
    int total = 0;
    for (std::size_t i = 0; i < n->childCount(); ++i) total += placeable(n->GetChild(i)) ? 1 : 0;
    int placed = 0;
    for (std::size_t i = 0; i < n->childCount(); ++i) {
        Node* k = n->GetChild(i);
        if (!placeable(k)) continue;
        RectTransform* rt = k->GetComponent<RectTransform>();
        const int col = placed % cols, row = placed / cols;
        ++placed;
        float left = padding.x;
        if (centerRows && haveFrame) {
            const int inRow = std::min(cols, total - row * cols);
            const float rowWidth = static_cast<float>(inRow) * cellSize.x +
                                   static_cast<float>(std::max(0, inRow - 1)) * spacing.x;
            // A row too wide to centre starts at the left padding instead of before it.
            left = std::max(padding.x, (frame.size.x - rowWidth) * 0.5f);
        }
        // Anchored to the top left corner with y pointing up, so rows go negative. The pivot terms
        // move from the cell's corner to its pivot: padding 20, cell height 100, spacing 10, row 1
        // and pivot 0.5 give -130 - 50 = -180.
        rt->anchorMin = rt->anchorMax = {0.0f, 1.0f};
        rt->sizeDelta = cellSize;
        rt->anchoredPosition = {
            left + static_cast<float>(col) * (cellSize.x + spacing.x) + rt->pivot.x * cellSize.x,
            -(padding.z + static_cast<float>(row) * (cellSize.y + spacing.y)) -
                (1.0f - rt->pivot.y) * cellSize.y};
    }
    if (!fitHeight) return;
    // Rounds up: 7 children in 3 columns make 9 / 3 = 3 rows, and no children make 0, leaving just
    // the padding.
    const int rows = (placed + cols - 1) / cols;
    const float height = padding.z + padding.w + static_cast<float>(rows) * cellSize.y +
                         static_cast<float>(std::max(0, rows - 1)) * spacing.y;
    float stretched = 0.0f;  // what anchors apart in y already give
    if (self->anchorMin.y != self->anchorMax.y) {
        UINodeFrame parent;
        if (n->parent() && ui->FrameOfWithoutArranging(n->parent(), parent))
            stretched = (self->anchorMax.y - self->anchorMin.y) * parent.size.y;
    }
    // sizeDelta adds to the anchors' stretch: a height of 320 under a 500 high parent with anchors
    // 0 and 1 needs -180.
    self->sizeDelta.y = height - stretched;
}
