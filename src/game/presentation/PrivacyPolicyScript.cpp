/*
 * Holds the start button locked for a moment, then turns a press into stored acceptance and a
 * closing popup. Awake locks the button, the first OnEnable starts the timer, and UnlockStart sets
 * canStartGame and makes the button usable. OkButtonPressed checks that flag itself, then writes
 * the preferences, among them the "ppAccepted" value that test2's waiting routine polls for.
 */
#include "game/presentation/PrivacyPolicyScript.h"

#include "engine/anim/Animator.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/core/SharedPref.h"
#include "game/presentation/PluginsIdSetter.h"
#include "platform/Services.h"

void PrivacyPolicyScript::Describe(Fields<PrivacyPolicyScript>& f) {
    f.Field("tickToggle", &PrivacyPolicyScript::tickToggle)
        .Field("startBtn", &PrivacyPolicyScript::startBtn, Required)
        .Method("PolicyLinkClicked", &PrivacyPolicyScript::PolicyLinkClicked)
        .Method("OkButtonPressed", &PrivacyPolicyScript::OkButtonPressed)
        .Method("PlaySfx", &PrivacyPolicyScript::PlaySfx)
        .Method("OnToggleBtnPressed", &PrivacyPolicyScript::OnToggleBtnPressed);
}
CARHOP_REGISTER_COMPONENT(PrivacyPolicyScript);

void PrivacyPolicyScript::Awake() {
    canStartGame = false;
    if (Button* b = startBtn.Get()) b->SetInteractable(false);
    // The address is copied once, so PluginsIdSetter::Instance must exist by now. Otherwise
    // policyLink stays empty and PolicyLinkClicked does nothing.
    if (PluginsIdSetter::Instance) policyLink = PluginsIdSetter::Instance->privacyLink;
}

// A routine needs a live owner, so the delay starts when the popup first shows.
void PrivacyPolicyScript::OnEnable() {
    if (unlockStarted) return;
    unlockStarted = true;
    StartRoutine(UnlockStart());
}

Routine PrivacyPolicyScript::UnlockStart() {
    co_await Wait(kUnlockDelay);
    canStartGame = true;
    if (Button* b = startBtn.Get()) b->SetInteractable(true);
}

void PrivacyPolicyScript::PolicyLinkClicked() {
    if (!policyLink.empty()) Services::Url().Open(policyLink);
}

void PrivacyPolicyScript::OkButtonPressed() {
    // The closing flag keeps a second press during the half second before the node is destroyed
    // from replaying the animation and queuing another destroy.
    if (!canStartGame || closing) return;
    closing = true;
    Prefs& prefs = Prefs::Shared();
    prefs.SetString(SharedPref::PolicyPopupApear, "true");
    if (Animator* a = GetComponent<Animator>()) a->Play(SharedPref::PopupClose);
    prefs.SetString("ppShown", "true");
    prefs.SetString("ppAccepted", "true");
    Destroy(node(), 0.5f);
}

void PrivacyPolicyScript::PlaySfx(int) {}

void PrivacyPolicyScript::OnToggleBtnPressed() {}
