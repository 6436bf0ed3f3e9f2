/*
 * Shows and hides the star dialog and tells InGameReview when the player has answered. Awake hides
 * the node and attaches, Open shows it, and either answer goes through Close. OnDestroy detaches
 * from the service.
 */
#include "game/services/ReviewDialog.h"

#include "engine/content/FieldsImpl.h"
#include "game/services/InGameReview.h"
#include "platform/Services.h"

void ReviewDialog::Describe(Fields<ReviewDialog>& f) {
    f.Field("dialog", &ReviewDialog::dialog, Required)
        .Method("StarPressed", &ReviewDialog::StarPressed)
        .Method("NotNowPressed", &ReviewDialog::NotNowPressed);
}
CARHOP_REGISTER_COMPONENT(ReviewDialog);

namespace {
InGameReview* Service() {
    return dynamic_cast<InGameReview*>(&Services::StoreReview());
}
}  // namespace

void ReviewDialog::Awake() {
    if (Node* n = dialog.Get()) n->SetActive(false);
    if (InGameReview* s = Service()) s->Attach(this);
}

void ReviewDialog::OnDestroy() {
    if (InGameReview* s = Service()) s->Detach(this);
}

void ReviewDialog::Open() {
    stars = 0;
    if (Node* n = dialog.Get()) n->SetActive(true);
}

void ReviewDialog::StarPressed(int count) {
    stars = count;
    Close();
}

void ReviewDialog::NotNowPressed() {
    stars = 0;
    Close();
}

void ReviewDialog::Close() {
    Node* n = dialog.Get();
    // A second press after closing stops here, so Finished is called once per opening.
    if (!n || !n->activeSelf()) return;
    // Hidden before Finished, so that a callback which launches again is not hidden afterwards.
    n->SetActive(false);
    if (InGameReview* s = Service()) s->Finished();
}
