// NotAvailablePopup: tells at which level a variant becomes available. An unlock bar makes a
// new one from the template for every refusal; OK closes it and it destroys itself.
#pragma once

#include "engine/core/Behaviour.h"

class Animator;
class Button;
class Text;
template <class T>
class Fields;

class NotAvailablePopup final : public Behaviour {
public:
    Handle<Text> levelTxt;
    Handle<Button> okBtn;
    Handle<Animator> myanim;

    static void Describe(Fields<NotAvailablePopup>& f);
    void Awake() override;

    void SetLevel(int level);
    void OkBtnPressed();

private:
    bool closing = false;  // a second OK must not queue a second destroy
};
