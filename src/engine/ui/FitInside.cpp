/*
 * Turns a parent rectangle, an element's rectangle and its scale into one uniform shrink factor,
 * the tightest limit over four sides.
 */
#include "engine/ui/FitInside.h"

#include <algorithm>
#include <cmath>

#include "engine/content/FieldsImpl.h"

void FitInside::Describe(Fields<FitInside>& f) {
    f.Field("margin", &FitInside::margin);
}
CARHOP_REGISTER_COMPONENT(FitInside);

float FitInside::FactorFor(glm::vec2 parentMin, glm::vec2 parentSize, glm::vec2 rectMin,
                           glm::vec2 size, glm::vec2 pivotPoint, glm::vec2 scale) const {
    const glm::vec2 lo = parentMin + glm::vec2(margin);
    const glm::vec2 hi = parentMin + parentSize - glm::vec2(margin);
    float k = 1.0f;
    for (int axis = 0; axis < 2; ++axis) {
        const float p = pivotPoint[axis];
        // The pivot stays put while scaling, so it must lie strictly inside; the negated test also
        // rejects NaN and margins that leave no room.
        if (!(p > lo[axis] && p < hi[axis])) return 1.0f;
        // How far the element reaches from its pivot on each side, at its own scale.
        const float below = (pivotPoint[axis] - rectMin[axis]) * std::fabs(scale[axis]);
        const float above =
            (rectMin[axis] + size[axis] - pivotPoint[axis]) * std::fabs(scale[axis]);
        // With 30 free and a reach of 60, k drops to 0.5; a zero or negative reach sets no limit.
        if (below > 0.0f) k = std::min(k, (p - lo[axis]) / below);
        if (above > 0.0f) k = std::min(k, (hi[axis] - p) / above);
    }
    return std::isfinite(k) ? std::clamp(k, 0.0f, 1.0f) : 1.0f;
}
