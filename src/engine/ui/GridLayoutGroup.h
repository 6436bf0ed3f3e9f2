// GridLayoutGroup: places the active children (those with a RectTransform) of its node in
// cells, row by row from the top-left, so cards instantiated under a container line up by
// themselves. A one-column grid is a vertical list; with centerRows a short row sits in
// the middle (an order of two cards under a wide header).
//
// It drives the children's anchors (top-left), sizeDelta (the cell) and anchoredPosition;
// each child keeps its pivot, so a card can still pop about its own centre. With fitHeight
// the group's own height follows its rows: the content of a vertical scroll view grows with
// its cards. The UI arranges every live group before each layout.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class GridLayoutGroup : public Behaviour {
public:
    static void Describe(Fields<GridLayoutGroup>& f);

    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    glm::vec4 padding{0.0f};  // left, right, top, bottom
    int constraintCount = 0;  // columns; 0: as many as fit the width
    bool fitHeight = false;
    bool centerRows = false;  // each row centred across the width instead of starting left

    // Places the children now (the UI calls this before it lays out).
    void Arrange();
    // Columns used by the last arrangement.
    int columns() const { return lastColumns; }

    void OnEnable() override;
    void OnDisable() override;

private:
    int lastColumns = 1;
};
