// UISystem: lays out every canvas into window rectangles, draws them into the render frame
// after the 3D scene, and answers which element the pointer is over.
//
// Layout is recomputed on every draw and every hit test (it is a walk over the live UI
// tree, cheap next to drawing it), so nothing can go stale between a change and its
// effect; RectTransform::WindowRect walks only the node's own chain. Draw order: canvases in
// ascending sortingOrder, and within one the hierarchy depth first, parents before children
// and earlier siblings before later ones; whatever draws later is on top and wins hits.
#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/RegistrationList.h"
#include "engine/core/RenderFrame.h"

class Canvas;
class Graphic;
class GridLayoutGroup;
class InputField;
class Node;
class RectTransform;
class ScrollRect;
class Selectable;

// Where a node of a canvas sits. Its rectangle [rectMin, rectMin + size] is in its own
// layout space, which maps to window pixels as window = contentToWindowOffset +
// contentToWindowScale * p (the scale's y is negative: layout y runs up, window y down).
struct UINodeFrame {
    glm::vec2 rectMin{0.0f};
    glm::vec2 size{0.0f};
    glm::vec2 contentToWindowOffset{0.0f};
    glm::vec2 contentToWindowScale{1.0f};
    glm::vec4 window{0.0f};                    // x, y, width, height in window pixels
    glm::vec4 clip{0.0f, 0.0f, -1.0f, -1.0f};  // scroll views above; width < 0: none
};

// A live node as the draw walk meets it (UISystem::ForEachDrawn).
struct UIDrawnNode {
    glm::vec4 window{0.0f};                    // x, y, width, height in window pixels
    glm::vec4 clip{0.0f, 0.0f, -1.0f, -1.0f};  // scroll views above; width < 0: none
    float alpha = 1.0f;                        // canvas groups above, multiplied
};

class UISystem final : public EngineSystem {
public:
    // The current engine's, or null.
    static UISystem* Current();

    // --- drawing and hits ----------------------------------------------------------------
    void Contribute(RenderFrame& frame) override;
    // Appends the UI of the current window size to out (what Contribute adds).
    void AppendDraws(std::vector<UIDraw>& out, std::vector<std::string>* spareStrings = nullptr);
    // The node of the top-most live graphic with raycastTarget under the point (window
    // pixels), or null. Inactive nodes, disabled graphics, graphics under a CanvasGroup
    // that does not block raycasts and anything clipped away by a scroll view never catch it.
    Node* HitTest(glm::vec2 windowPixels);
    // Every live node of every drawn canvas, in draw order (what draws later is on top):
    // for layout checks that ask whether an element is cut off or covered.
    void ForEachDrawn(const std::function<void(const Node*, const UIDrawnNode&)>& visit);
    // The frame of a node under a live canvas (laid out now); false when the node is inactive
    // or not under one.
    bool FrameOf(const Node* node, UINodeFrame& out);
    // The same without arranging the layout groups first (for the groups themselves).
    bool FrameOfWithoutArranging(const Node* node, UINodeFrame& out);
    // Places the children of every live layout group (done before every layout).
    void ArrangeLayoutGroups();
    // The live canvas whose tree holds the node (the top-most one above it), or null.
    static Canvas* RootCanvasOf(const Node* node);

    // --- focus -----------------------------------------------------------------------------
    InputField* FocusedInputField() const;
    void SetFocusedInputField(InputField* field);

    // --- registration (the components do this when enabled and disabled) ------------------
    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    void AddSelectable(Selectable* s);
    void RemoveSelectable(Selectable* s);
    void AddScrollRect(ScrollRect* s);
    void RemoveScrollRect(ScrollRect* s);
    void AddLayoutGroup(GridLayoutGroup* g);
    void RemoveLayoutGroup(GridLayoutGroup* g);

private:
    // Visits every live node of every drawn canvas in draw order (defined in the .cpp).
    template <class Visit>
    void WalkAll(Visit& visit);
    void CollectViewports();

    RegistrationList<Canvas> canvases;  // live, in the order they were enabled
    std::vector<Canvas*> roots;         // scratch: the ones drawn, sorted
    RegistrationList<Selectable> selectables;
    RegistrationList<ScrollRect> scrollRects;
    RegistrationList<GridLayoutGroup> layoutGroups;
    bool arranging = false;
    std::vector<const Node*> viewportNodes;  // scratch
    std::vector<const Node*> chain;          // scratch for FrameOf
    Handle<InputField> focused;
};
