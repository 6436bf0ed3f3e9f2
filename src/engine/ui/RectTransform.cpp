/*
 * Computes a UI element's rectangle from its parent's and exposes its placement to animation.
 * Place is plain arithmetic on the fields and a given parent rectangle, while WindowRect and
 * LocalRect ask UISystem for the node's frame and so need a live canvas.
 */
#include "engine/ui/RectTransform.h"

#include "engine/content/FieldsImpl.h"
#include "engine/ui/UISystem.h"

void RectTransform::Describe(Fields<RectTransform>& f) {
    f.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Method("Stretch", &RectTransform::Stretch);
}
CARHOP_REGISTER_COMPONENT(RectTransform);

void RectTransform::Place(glm::vec2 parentMin, glm::vec2 parentSize, glm::vec2& rectMin,
                          glm::vec2& size, glm::vec2& pivotPoint) const {
    // In a 400 by 200 parent at the origin, centred anchors give aMin = aMax = (200, 100). With
    // sizeDelta 100 by 100, a centred pivot and no offset, rectMin is (150, 50).
    const glm::vec2 aMin = parentMin + anchorMin * parentSize;
    const glm::vec2 aMax = parentMin + anchorMax * parentSize;
    size = aMax - aMin + sizeDelta;
    pivotPoint = aMin + (aMax - aMin) * pivot + anchoredPosition;
    rectMin = pivotPoint - size * pivot;
}

bool RectTransform::WindowRect(glm::vec4& rect) const {
    UINodeFrame frame;
    UISystem* ui = UISystem::Current();
    // The output is zeroed on failure, so the overload that drops the result returns a zero
    // rectangle rather than garbage.
    if (!ui || !ui->FrameOf(node(), frame)) {
        rect = glm::vec4(0.0f);
        return false;
    }
    rect = frame.window;
    return true;
}

glm::vec4 RectTransform::WindowRect() const {
    glm::vec4 r;
    WindowRect(r);
    return r;
}

bool RectTransform::LocalRect(glm::vec4& rect) const {
    UINodeFrame frame;
    UISystem* ui = UISystem::Current();
    // Callers must test the result: a zero rectangle alone does not tell a failure from an empty
    // element.
    if (!ui || !ui->FrameOf(node(), frame)) {
        rect = glm::vec4(0.0f);
        return false;
    }
    rect = glm::vec4(frame.rectMin, frame.size);
    return true;
}

// The pivot is left alone: with no size delta or offset it cancels out in Place, and the rectangle
// equals the parent's.
void RectTransform::Stretch() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    sizeDelta = {0.0f, 0.0f};
    anchoredPosition = {0.0f, 0.0f};
}

bool RectTransform::AnimateProperty(std::string_view property, const float* values, int count) {
    // Covers the single-component names; a whole vector needs two values and is checked again
    // below.
    if (!values || count < 1) return false;
    struct Named {
        std::string_view name;
        glm::vec2 RectTransform::*member;
    };
    static constexpr Named kNames[] = {{"anchoredPosition", &RectTransform::anchoredPosition},
                                       {"sizeDelta", &RectTransform::sizeDelta},
                                       {"pivot", &RectTransform::pivot},
                                       {"anchorMin", &RectTransform::anchorMin},
                                       {"anchorMax", &RectTransform::anchorMax}};
    for (const Named& n : kNames) {
        // The prefix picks the member and the rest picks the component: "sizeDelta.x" leaves ".x"
        // and writes v.x only. Any other ending falls through to false and nothing is written.
        if (!property.starts_with(n.name)) continue;
        const std::string_view rest = property.substr(n.name.size());
        glm::vec2& v = this->*n.member;
        if (rest.empty()) {
            if (count < 2) return false;
            v = {values[0], values[1]};
            return true;
        }
        if (rest == ".x") {
            v.x = values[0];
            return true;
        }
        if (rest == ".y") {
            v.y = values[0];
            return true;
        }
    }
    return false;
}
