/*
 * Runs the onClick calls for a click that arrives while the button is interactable.
 */
#include "engine/ui/Button.h"

#include "engine/ui/UIFields.h"

void Button::Describe(Fields<Button>& f) {
    DescribeSelectable(f);
    f.Field("onClick", &Button::onClick);
}
CARHOP_REGISTER_COMPONENT(Button);

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}
