// HouseConsent: the consent service of this build, with a form of our own (ConsentFormView).
// The house ads track nothing, so what the player is asked is whether to see them at all.
// The answer is kept in the preference store: asked once per install, and ads may be
// requested only after a yes. Answers come back at once; the form's answer when the player
// presses one of its buttons.
#pragma once

#include <functional>

#include "engine/core/Object.h"
#include "platform/Consent.h"

class ConsentFormView;

class HouseConsent final : public ConsentService {
public:
    static constexpr const char* kKey = "HouseAdsConsent";  // "yes" or "no" once answered

    void RequestInfoUpdate(const ConsentRequest& request, Done done) override;
    bool FormAvailable() const override;
    bool CanRequestAds() const override;
    ConsentStatus Status() const override;
    void LoadForm(Done done) override;
    void ShowForm(Done done) override;

    void Attach(ConsentFormView* v);
    void Detach(ConsentFormView* v);
    // The form's buttons.
    void Answered(bool showAds);

private:
    bool updated = false;
    bool formLoaded = false;
    Handle<ConsentFormView> view;
    Done pendingShow;
};
