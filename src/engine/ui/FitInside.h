// FitInside: shrinks a UI element, about its pivot, until it lies inside its parent's
// rectangle (less a margin). A panel authored for one window shape then stays whole on
// another (a 5:4 monitor, a tall phone, the room left above a banner) instead of running off
// an edge. It never grows an element, and it multiplies whatever scale the node already has,
// so a popup's opening animation plays on top of it.
//
// The scale is worked out during layout, like the rectangle itself, so it follows a resize at
// once. An element whose pivot lies outside the parent cannot be fitted this way and is left
// at its own scale.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class FitInside : public Behaviour {
public:
    static void Describe(Fields<FitInside>& f);

    float margin = 0.0f;  // reference pixels kept free on every side of the parent

    // The factor (0 to 1) that brings a rectangle, scaled by `scale` about `pivotPoint`, inside
    // the parent rectangle [parentMin, parentMin + parentSize] less the margin.
    float FactorFor(glm::vec2 parentMin, glm::vec2 parentSize, glm::vec2 rectMin, glm::vec2 size,
                    glm::vec2 pivotPoint, glm::vec2 scale) const;
};
