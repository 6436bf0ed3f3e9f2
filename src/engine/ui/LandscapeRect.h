// LandscapeRect: a second placement for a UI element, used while the window is wider than
// it is tall. A phone layout authored for portrait stacks its panels top to bottom; on a
// landscape desktop window the same stack runs off the screen, so the elements that must move
// carry their landscape anchors, pivot, size and position here.
//
// The RectTransform's own values, as loaded, are the portrait placement; this component swaps
// between the two when it is enabled and whenever the window's orientation changes (checked
// once per frame, before the UI is laid out for drawing). Disabled, it puts the portrait
// placement back.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class LandscapeRect : public Behaviour {
public:
    static void Describe(Fields<LandscapeRect>& f);

    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 sizeDelta{100.0f, 100.0f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};

    // Whether the landscape placement is the one in force.
    bool IsApplied() const { return applied; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    struct Placement {
        glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    };
    void Apply(bool landscape);
    Placement portrait{};
    bool captured = false;
    bool applied = false;
};
