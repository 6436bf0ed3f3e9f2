// Selectable: what buttons, toggles and input fields share: whether they can be used, and
// the colour transition that shows it on their target graphic (normal, pressed, disabled
// tints multiplied into the graphic's colour; the graphic's own colour is left alone).
//
// targetGraphic defaults to the Image on the same node. A selectable is interactable when
// `interactable` is set, it is active and enabled, and no CanvasGroup above says otherwise.
#pragma once

#include <glm/glm.hpp>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIPointerHandler.h"

enum class SelectableTransition : unsigned char { None, ColorTint };

class Selectable : public Behaviour, public UIPointerHandler {
public:
    bool interactable = true;
    SelectableTransition transition = SelectableTransition::ColorTint;
    Handle<Graphic> targetGraphic;
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
    glm::vec4 disabledColor{0.784f, 0.784f, 0.784f, 0.5f};

    void SetInteractable(bool value) { interactable = value; }
    bool IsInteractable() const;
    // Held down by the pointer right now.
    bool IsPressed() const { return pressed; }
    // targetGraphic, or the Image of this node when none is set.
    Graphic* TargetGraphic() const;
    // Puts the tint of the current state on the target graphic (the UI does this every
    // frame before drawing).
    void ApplyTransition() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;

protected:
    template <class T>
    static void DescribeSelectable(Fields<T>& f) {
        f.Field("interactable", static_cast<bool T::*>(&Selectable::interactable))
            .Field("transition", static_cast<SelectableTransition T::*>(&Selectable::transition))
            .Field("targetGraphic", static_cast<Handle<Graphic> T::*>(&Selectable::targetGraphic))
            .Field("normalColor", static_cast<glm::vec4 T::*>(&Selectable::normalColor))
            .Field("pressedColor", static_cast<glm::vec4 T::*>(&Selectable::pressedColor))
            .Field("disabledColor", static_cast<glm::vec4 T::*>(&Selectable::disabledColor))
            .Method("SetInteractable",
                    static_cast<void (T::*)(bool)>(&Selectable::SetInteractable));
    }

private:
    bool pressed = false;
};
