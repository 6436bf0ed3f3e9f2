// ScrollRect: a scroll view. Its viewport (its own rectangle unless set) clips everything
// below it, in drawing and in hits; its content (a child of the viewport, usually anchored
// to the top) moves with pointer drags and is kept from scrolling past its ends. Content
// that fits the viewport on an axis does not move on that axis.
//
// verticalNormalizedPosition: 1 shows the top of the content, 0 the bottom; horizontal 0
// the left end, 1 the right. No inertia: the content stops when the finger does.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIPointerHandler.h"

template <class T>
class Fields;

class ScrollRect : public Behaviour, public UIPointerHandler {
public:
    static void Describe(Fields<ScrollRect>& f);

    Handle<RectTransform> content;
    Handle<RectTransform> viewport;  // null: this node's RectTransform
    bool vertical = true;
    bool horizontal = false;

    RectTransform* Viewport() const;

    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    // Moves the content back inside its limits (drags and the setters do this themselves;
    // the scroll view also does it after every frame's updates, for content that shrank).
    void Clamp();

    bool HandlesDrag() const override { return true; }
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDrag(const PointerEventData& data) override;
    void LateUpdate() override;

private:
    // Viewport and content extents in the viewport's layout space; false when unusable.
    bool Extents(glm::vec2& viewMin, glm::vec2& viewMax, glm::vec2& contentMin,
                 glm::vec2& contentMax, glm::vec2& pixelsPerUnit) const;
    float Normalized(int axis) const;
    void SetNormalized(int axis, float value);
};
