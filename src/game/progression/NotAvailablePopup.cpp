/*
 * Shows a level number and removes itself when OK is pressed. Awake wires the button to
 * OkBtnPressed, which plays the closing animation and destroys the node half a second later,
 * leaving the animation time to be seen.
 */
#include "game/progression/NotAvailablePopup.h"

#include "engine/anim/Animator.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/SharedPref.h"

void NotAvailablePopup::Describe(Fields<NotAvailablePopup>& f) {
    f.Field("levelTxt", &NotAvailablePopup::levelTxt, Required)
        .Field("okBtn", &NotAvailablePopup::okBtn, Required)
        .Method("OkBtnPressed", &NotAvailablePopup::OkBtnPressed);
}
CARHOP_REGISTER_COMPONENT(NotAvailablePopup);

void NotAvailablePopup::Awake() {
    myanim = GetComponent<Animator>();
    if (Button* b = okBtn.Get()) {
        // Earlier listeners are dropped first, so this class's own handler is the one a press
        // runs.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] { OkBtnPressed(); });
    }
}

void NotAvailablePopup::SetLevel(int level) {
    if (Text* t = levelTxt.Get()) t->SetText(std::to_string(level));
}

void NotAvailablePopup::OkBtnPressed() {
    if (closing) return;
    closing = true;
    if (Animator* a = myanim.Get()) a->Play(SharedPref::PopupClose);
    Destroy(node(), 0.5f);
}
