// CanvasGroup: fades, locks or lets clicks through a whole UI subtree at once.
//
// alpha multiplies the colour alpha of every graphic below (nested groups multiply);
// interactable false makes every button, toggle and input field below behave as not
// interactable; blocksRaycasts false makes the graphics below invisible to pointer hits.
// A disabled group has no effect.
#pragma once

#include <string_view>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class CanvasGroup : public Behaviour {
public:
    static void Describe(Fields<CanvasGroup>& f);

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    // "alpha" (one value).
    bool AnimateProperty(std::string_view property, const float* values, int count) override;
};
