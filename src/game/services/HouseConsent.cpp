/*
 * Answers consent queries from one stored preference and runs the form through the attached
 * ConsentFormView. RequestInfoUpdate must come first, as status stays Unknown and ads stay refused
 * until then. LoadForm and ShowForm follow, and the view's button ends in Answered.
 */
#include "game/services/HouseConsent.h"

#include "engine/prefs/Prefs.h"
#include "game/services/ConsentFormView.h"

void HouseConsent::RequestInfoUpdate(const ConsentRequest&, Done done) {
    updated = true;
    if (done) done("");
}

bool HouseConsent::FormAvailable() const {
    return updated && view.Get() != nullptr;
}

ConsentStatus HouseConsent::Status() const {
    if (!updated) return ConsentStatus::Unknown;
    return Prefs::Shared().HasKey(kKey) ? ConsentStatus::Obtained : ConsentStatus::Required;
}

bool HouseConsent::CanRequestAds() const {
    return updated && Prefs::Shared().GetString(kKey, "") == "yes";
}

void HouseConsent::LoadForm(Done done) {
    formLoaded = view.Get() != nullptr;
    if (done) done(formLoaded ? "" : "no consent form in this scene");
}

void HouseConsent::ShowForm(Done done) {
    ConsentFormView* v = view.Get();
    if (!formLoaded || !v) {
        if (done) done("no consent form loaded");
        return;
    }
    // Kept until a button is pressed; ShowForm itself returns with the form still open.
    pendingShow = std::move(done);
    v->Open();
}

void HouseConsent::Attach(ConsentFormView* v) {
    view = v;
}

void HouseConsent::Detach(ConsentFormView* v) {
    if (view.Get() == v) view = nullptr;
}

void HouseConsent::Answered(bool showAds) {
    Prefs::Shared().SetString(kKey, showAds ? "yes" : "no");
    // The answer is stored first, so the callback already sees the new status. Clearing the member
    // before the call lets the callback show the form again without losing its new one.
    Done done = std::move(pendingShow);
    pendingShow = nullptr;
    if (done) done("");
}
