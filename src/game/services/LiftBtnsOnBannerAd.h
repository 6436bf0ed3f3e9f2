// LiftBtnsOnBannerAd: keeps a control clear of the bottom banner. While the banner is on
// screen the element moves up by `lift` reference pixels; with `shrink` it keeps its top edge
// and gives up that height instead (a panel that reaches up to another).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

class RectTransform;
template <class T>
class Fields;

class LiftBtnsOnBannerAd final : public Behaviour {
public:
    static constexpr float kBannerHeight = 150.0f;  // the house banner strip, reference pixels

    float lift = kBannerHeight;
    bool shrink = false;

    static void Describe(Fields<LiftBtnsOnBannerAd>& f);
    void Awake() override;
    void LateUpdate() override;
    bool lifted() const { return isLifted; }

private:
    Handle<RectTransform> rect;
    glm::vec2 basePosition{0.0f}, baseSize{0.0f};
    glm::vec2 writtenPosition{0.0f}, writtenSize{0.0f};  // what this last left there
    bool isLifted = false;
};
