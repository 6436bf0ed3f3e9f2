#include "game/progression/WatchVideoPopup.h"

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/content/FieldsImpl.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/SharedPref.h"
#include "game/progression/RewardedVideo.h"

void WatchVideoPopup::Describe(Fields<WatchVideoPopup>& f) {
    f.Field("dishUnlockPanel", &WatchVideoPopup::dishUnlockPanel, Required)
        .Field("doubleCashPanel", &WatchVideoPopup::doubleCashPanel, Required)
        .Field("watchAdBtn", &WatchVideoPopup::watchAdBtn, Required)
        .Field("get2xBtn", &WatchVideoPopup::get2xBtn, Required)
        .Method("WatchBtnPressed", &WatchVideoPopup::WatchBtnPressed)
        .Method("RejectBtnPressed", &WatchVideoPopup::RejectBtnPressed);
}
CARHOP_REGISTER_COMPONENT(WatchVideoPopup);

namespace {
void SetUsable(const Handle<Button>& b, bool value) {
    if (Button* p = b.Get()) p->SetInteractable(value);
}
}  // namespace

Text* WatchVideoPopup::WatchAdTxt() const {
    Button* b = watchAdBtn.Get();
    return b ? b->node()->GetComponentInChildren<Text>(true) : nullptr;
}

void WatchVideoPopup::OpenDishUnlockPanel(std::function<void()> r_calback) {
    onReward = std::move(r_calback);
    SetUsable(watchAdBtn, true);
    isDoubleCash = false;
    // One panel at a time: the other may still be up from the last opening.
    if (Node* n = doubleCashPanel.Get()) n->SetActive(false);
    if (Node* n = dishUnlockPanel.Get()) n->SetActive(true);
}

void WatchVideoPopup::OpenDoubleCashPanel(std::function<void()> r_calback) {
    onReward = std::move(r_calback);
    SetUsable(get2xBtn, true);
    isDoubleCash = true;
    if (Node* n = dishUnlockPanel.Get()) n->SetActive(false);
    if (Node* n = doubleCashPanel.Get()) n->SetActive(true);
}

void WatchVideoPopup::WatchBtnPressed() {
    // A copy: the reward may run after the next Open...Panel replaced onReward, and must
    // still pay what this video was shown for.
    ShowRewardedVideo(onReward);
}

void WatchVideoPopup::SetRewardChanges(int count, int need) {
    const std::string label = isDoubleCash ? "Rewarded" : fmt::format("{}/{}", count, need);
    if (count >= need) {
        SetUsable(watchAdBtn, false);
        SetUsable(get2xBtn, false);
    }
    if (Text* t = WatchAdTxt()) t->SetText(label);
    // The label above sits in the free-unlock panel; the coins panel says it on its own button.
    if (isDoubleCash)
        if (Button* b = get2xBtn.Get())
            if (Text* t = b->node()->GetComponentInChildren<Text>(true)) t->SetText(label);
}

void WatchVideoPopup::RejectBtnPressed() {
    StartRoutine(HideMe());
}

Routine WatchVideoPopup::HideMe() {
    closing = true;
    if (auto* a = GetComponent<Animator>()) a->Play(SharedPref::PopupClose);
    co_await Wait(0.5f);
    closing = false;
    if (Node* n = dishUnlockPanel.Get()) n->SetActive(false);
    if (Node* n = doubleCashPanel.Get()) n->SetActive(false);
    node()->SetActive(false);
}
