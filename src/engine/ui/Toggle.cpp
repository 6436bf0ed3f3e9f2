/*
 * Keeps an on/off state and the enabled flag of its graphic in step; a click passes through
 * SetIsOn, which reports changes to listeners.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/UIFields.h"

void Toggle::Describe(Fields<Toggle>& f) {
    DescribeSelectable(f);
    f.Field("isOn", &Toggle::on).Field("graphic", &Toggle::graphic);
    ValueEventField(f, "onValueChanged", &Toggle::onValueChanged);
    f.Method("SetIsOn", &Toggle::SetIsOn)
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
}
CARHOP_REGISTER_COMPONENT(Toggle);

void Toggle::Awake() {
    Selectable::Awake();
    ShowGraphic();
}

// State and graphic are updated before Invoke, so a listener setting the same value again returns
// at once instead of looping.
void Toggle::SetIsOn(bool value) {
    if (value == on) return;
    on = value;
    ShowGraphic();
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    on = value;
    ShowGraphic();
}

void Toggle::ShowGraphic() const {
    if (Graphic* g = graphic.Get()) g->SetEnabled(on);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!on);
}
