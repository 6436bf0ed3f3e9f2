/*
 * Shows a control's state as a tint on its target graphic and decides whether the control may be
 * used. Pointer handlers only set or clear the pressed flag; ApplyTransition turns that flag and
 * IsInteractable into a colour later. Enabling and disabling add the control to and remove it from
 * the current UISystem, which applies the tints before drawing.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"

// Climbs from its own node to the root, so one live CanvasGroup with interactable off disables
// every control below it.
bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (const Node* n = node(); n; n = n->parent())
        for (std::size_t i = 0; i < n->behaviourCount(); ++i)
            if (auto* g = dynamic_cast<const CanvasGroup*>(n->GetBehaviour(i));
                g && g->isActiveAndEnabled() && !g->interactable)
                return false;
    return true;
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return node() ? node()->GetComponent<Image>() : nullptr;
}

void Selectable::ApplyTransition() const {
    Graphic* g = TargetGraphic();
    if (!g) return;
    if (transition == SelectableTransition::None) {
        g->tint = glm::vec4(1.0f);
        return;
    }
    // Disabled is tested before pressed, so a control disabled mid-press shows disabledColor.
    if (!IsInteractable())
        g->tint = disabledColor;
    else if (pressed)
        g->tint = pressedColor;
    else
        g->tint = normalColor;
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = TargetGraphic();
}

void Selectable::OnEnable() {
    if (UISystem* ui = UISystem::Current()) ui->AddSelectable(this);
}

void Selectable::OnDisable() {
    pressed = false;
    if (UISystem* ui = UISystem::Current()) ui->RemoveSelectable(this);
    // A hidden button comes back in its normal colour, not frozen mid-press.
    if (Graphic* g = TargetGraphic())
        g->tint = transition == SelectableTransition::ColorTint ? normalColor : glm::vec4(1.0f);
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) pressed = true;
}

void Selectable::OnPointerUp(const PointerEventData&) {
    // Unconditional, so a control disabled mid-press is still released.
    pressed = false;
}
