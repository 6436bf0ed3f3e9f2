// SafeArea: keeps a full-window UI container on the part of the window the ads leave free:
// above the bottom banner strip while it shows and, with besideMrec, right of the medium
// rectangle, which sits at the top left of a landscape window while it shows (a portrait
// window has room for it above a popup). Whatever is laid out inside the container follows
// it, so every screen's controls stay clear of the ads at any window size. The nodes in
// fullWindow (a popup's dimming) still cover the whole window.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class SafeArea final : public Behaviour {
public:
    static constexpr float kBannerHeight = 150.0f;  // the house banner strip, reference pixels
    static constexpr float kMrecSide = 960.0f;      // the medium rectangle and its margins

    bool besideMrec = false;
    float top = 0.0f;  // reference pixels kept free at the top (the coin bar's band)
    std::vector<Handle<Node>> fullWindow;

    static void Describe(Fields<SafeArea>& f);
    void OnEnable() override;
    void LateUpdate() override;
    // What the ads take now, in reference pixels: x from the left, y from the bottom.
    glm::vec2 Insets() const;

private:
    void Apply();
};
