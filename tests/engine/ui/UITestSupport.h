// Small builders for UI tests: canvases and elements made in code, and a probe behaviour
// that authored event lists can call.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/RenderFrame.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace uitest {

// The defaults give a centred 100x100 element, so a test names only what differs. Keep the member
// order, because designated initialisers must follow it.
struct Box {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 size{100.0f};
    glm::vec2 pos{0.0f};
    glm::vec2 pivot{0.5f};
};

// The reference resolution stays at the component's default. The expected numbers in the tests
// rely on it being 1080x1920.
inline Node* AddCanvas(TestWorld& w, const std::string& name = "Canvas", int sortingOrder = 0,
                       float match = 0.5f) {
    Node* n = w.CreateNode(name);
    Canvas* c = n->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    c->matchWidthOrHeight = match;
    return n;
}

// A null parent leaves the element outside any canvas. Pass withImage as false for text and
// containers that should add no rectangle to the draw list.
inline Node* AddElement(TestWorld& w, Node* parent, const std::string& name, const Box& b,
                        bool withImage = true) {
    Node* n = w.CreateNode(name, parent);
    RectTransform* rt = n->AddComponent<RectTransform>();
    rt->anchorMin = b.anchorMin;
    rt->anchorMax = b.anchorMax;
    rt->sizeDelta = b.size;
    rt->anchoredPosition = b.pos;
    rt->pivot = b.pivot;
    if (withImage) n->AddComponent<Image>();
    return n;
}

// Returns a copy of the list, which outlives the local frame.
inline std::vector<UIDraw> Draws(TestWorld& w, int width, int height) {
    RenderFrame frame;
    w.engine.BuildRenderFrame(frame, width, height);
    return frame.ui;
}

// The node must have a RectTransform, as the pointer is used unchecked.
inline glm::vec4 RectOf(Node* n) {
    return n->GetComponent<RectTransform>()->WindowRect();
}

inline UISystem& UI(TestWorld& w) {
    return *w.engine.GetSystem<UISystem>();
}

}  // namespace uitest
