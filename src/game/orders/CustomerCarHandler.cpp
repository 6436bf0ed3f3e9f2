/*
 * Dresses the customer car each time it is shown and takes it away again. OnEnable picks the
 * customer and colour and starts the wheels, StopTyreSpin halts them at the window, and DriveOff
 * plays the way out, whose end calls CarGone. The static WheelSpin::spin turns the wheels and also
 * tells DriveOff whether the car has arrived, so changing when it is set changes that decision
 * too.
 */
#include "game/orders/CustomerCarHandler.h"

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "game/orders/WheelSpin.h"
#include "game/presentation/AudioController.h"
#include "platform/Random.h"

void CustomerCarHandler::Describe(Fields<CustomerCarHandler>& f) {
    f.Field("customerBodys", &CustomerCarHandler::customerBodys, Required)
        .Field("carBodyMat", &CustomerCarHandler::carBodyMat, Required)
        .Method("SetTyreSpin", &CustomerCarHandler::SetTyreSpin)
        .Method("StopTyreSpin", &CustomerCarHandler::StopTyreSpin)
        .Method("EnableRandCustomer", &CustomerCarHandler::EnableRandCustomer)
        .Method("SetCarColor", &CustomerCarHandler::SetCarColor)
        .Method("DriveOff", &CustomerCarHandler::DriveOff)
        .Method("CarGone", &CustomerCarHandler::CarGone);
}
CARHOP_REGISTER_COMPONENT(CustomerCarHandler);

void CustomerCarHandler::OnEnable() {
    if (AudioController::Instance)
        AudioController::Instance->PlaySfxSound(Sound::CarComming, node());
    EnableRandCustomer();
    SetCarColor();
    WheelSpin::spin = true;
}

void CustomerCarHandler::EnableRandCustomer() {
    if (customerBodys.size() < 2) {
        Log::Error("The customer car needs two customer figures");
        return;
    }
    // One draw decides both figures, so exactly one is shown: the first for values up to 0.6, the
    // second above that.
    const bool first = Random::Shared().Value() <= 0.6f;
    if (Node* a = customerBodys[0].Get()) a->SetActive(first);
    if (Node* b = customerBodys[1].Get()) b->SetActive(!first);
}

void CustomerCarHandler::SetCarColor() {
    Random& rng = Random::Shared();
    const float r = rng.Value();
    glm::vec3 c;
    // Draws up to 0.2 give white, up to 0.4 black, and the rest a mixed colour.
    if (r <= 0.2f) {
        c = glm::vec3(1.0f);
    } else if (r <= 0.4f) {
        c = glm::vec3(0.0f);
    } else {
        std::vector<int> choices{0, 1, 2};
        for (int channel = 0; channel < 3; ++channel) {
            // Each channel takes one of the remaining choices and removes it, so one channel is 0,
            // one is 1 and one is random, which keeps the colour vivid. Index draws 2, 0, 0 give a
            // random red, green 0 and blue 1.
            const int idx = rng.Int(static_cast<int>(choices.size()));
            const int choice = choices[static_cast<std::size_t>(idx)];
            choices.erase(choices.begin() + idx);
            c[channel] = choice == 0 ? 0.0f : choice == 1 ? 1.0f : rng.Value();
        }
    }
    randColor = glm::vec4(c, 1.0f);
    for (auto& h : carBodyMat)
        if (Node* n = h.Get()) n->mesh.color = randColor;
}

void CustomerCarHandler::SetTyreSpin() {
    WheelSpin::spin = true;
}

void CustomerCarHandler::StopTyreSpin() {
    if (AudioController::Instance) AudioController::Instance->PlaySfxSound(Sound::CarBreak, node());
    WheelSpin::spin = false;
}

void CustomerCarHandler::DriveOff() {
    if (!node()->activeInHierarchy()) return;
    Animator* a = node()->GetComponent<Animator>();
    // Still pulling up (its wheels turn until it stops at the window): it has not arrived, so
    // there is no window to drive off from.
    const bool arriving = WheelSpin::spin && a && !a->IsInState(LeaveState);
    if (!a || !a->HasState(LeaveState) || arriving) {
        // Content without a way out: the car goes at once rather than wait at the window.
        CarGone();
        return;
    }
    // The wheels were stopped at the window, so they have to be started again for the way out.
    WheelSpin::spin = true;
    a->Play(LeaveState);
}

void CustomerCarHandler::CarGone() {
    // The flag is static and outlives the hidden car, so it is cleared here; the next OnEnable
    // sets it again.
    WheelSpin::spin = false;
    node()->SetActive(false);
}
