/*
 * Exposes the group's settings as fields and lets an animation drive alpha.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/content/FieldsImpl.h"

void CanvasGroup::Describe(Fields<CanvasGroup>& f) {
    f.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}
CARHOP_REGISTER_COMPONENT(CanvasGroup);

bool CanvasGroup::AnimateProperty(std::string_view property, const float* values, int count) {
    // False tells the caller nothing was set; values beyond the first are ignored.
    if (property != "alpha" || count < 1 || !values) return false;
    alpha = values[0];
    return true;
}
