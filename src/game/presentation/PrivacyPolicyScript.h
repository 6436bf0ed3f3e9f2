// PrivacyPolicyScript: the privacy-policy popup. Its accept button unlocks after a moment so
// a tap meant for the screen before cannot accept the policy unseen; accepting records it
// for the loader and the ad gate and closes the popup.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"

class Button;
class Toggle;
template <class T>
class Fields;

class PrivacyPolicyScript final : public Behaviour {
public:
    static constexpr float kUnlockDelay = 0.56f;

    Handle<Toggle> tickToggle;
    bool canStartGame = false;
    Handle<Button> startBtn;
    std::string policyLink;

    static void Describe(Fields<PrivacyPolicyScript>& f);
    void Awake() override;
    void OnEnable() override;

    void PolicyLinkClicked();
    void OkButtonPressed();
    void PlaySfx(int sound);
    void OnToggleBtnPressed();

private:
    Routine UnlockStart();
    bool closing = false;
    bool unlockStarted = false;
};
