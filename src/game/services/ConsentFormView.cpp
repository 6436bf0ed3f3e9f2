/*
 * Shows the consent form on request and hands the player's yes or no to HouseConsent. Awake hides
 * the form and registers this view, Open shows it, both buttons go through Answer, and OnDestroy
 * unregisters it.
 */
#include "game/services/ConsentFormView.h"

#include "engine/content/FieldsImpl.h"
#include "game/services/HouseConsent.h"
#include "platform/Services.h"

void ConsentFormView::Describe(Fields<ConsentFormView>& f) {
    f.Field("form", &ConsentFormView::form, Required)
        .Method("AcceptBtnPressed", &ConsentFormView::AcceptBtnPressed)
        .Method("DeclineBtnPressed", &ConsentFormView::DeclineBtnPressed);
}
CARHOP_REGISTER_COMPONENT(ConsentFormView);

namespace {
// Null when another consent service is installed; the callers then skip the service.
HouseConsent* Service() {
    return dynamic_cast<HouseConsent*>(&Services::Consent());
}
}  // namespace

void ConsentFormView::Awake() {
    if (Node* n = form.Get()) n->SetActive(false);
    if (HouseConsent* s = Service()) s->Attach(this);
}

void ConsentFormView::OnDestroy() {
    if (HouseConsent* s = Service()) s->Detach(this);
}

void ConsentFormView::Open() {
    if (Node* n = form.Get()) n->SetActive(true);
}

void ConsentFormView::AcceptBtnPressed() {
    Answer(true);
}

void ConsentFormView::DeclineBtnPressed() {
    Answer(false);
}

void ConsentFormView::Answer(bool yes) {
    Node* n = form.Get();
    // A second press finds the form hidden and stops here, so one opening yields at most one
    // answer.
    if (!n || !n->activeSelf()) return;
    n->SetActive(false);
    if (HouseConsent* s = Service()) s->Answered(yes);
}
