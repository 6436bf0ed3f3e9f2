// Canvas: the root of a screen-space UI tree, drawn over the 3D scene.
//
// Its rectangle is the whole window. Layout happens in reference pixels: the canvas is
// referenceResolution big on a window of that size and scales with the window, matching its
// width (matchWidthOrHeight 0), its height (1) or a mix in between (blended in log space, so
// 0.5 on a window twice as wide and half as tall keeps scale 1). Canvases draw after the
// scene in ascending sortingOrder (equal orders in the order they were enabled); a canvas
// inside another live canvas is just part of that one's tree.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class Canvas : public Behaviour {
public:
    static void Describe(Fields<Canvas>& f);

    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.5f;  // 0 width, 1 height
    int sortingOrder = 0;

    // Window pixels per reference pixel for the current window size.
    float ScaleFactor() const;
    // The canvas in reference pixels (the window size divided by the scale factor).
    glm::vec2 CanvasSize() const;
    // Scale factor for a given window; 1 for unusable sizes.
    static float ScaleFactorFor(glm::vec2 referenceResolution, float match, glm::vec2 window);

    void OnEnable() override;
    void OnDisable() override;
};
