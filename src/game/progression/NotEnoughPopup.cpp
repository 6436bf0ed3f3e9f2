/*
 * Counts watched videos toward an unlock and calls rewardCallBack when enough were seen.
 * AdsBtnClicked asks for a video, whose completion leads to RewardPlayer; the replay and close
 * buttons both end in HideThisPopup, which switches the node off rather than destroying it. That
 * is why adWatchCount outlives a closing and OnEnable has to restore the label and the button.
 */
#include "game/progression/NotEnoughPopup.h"

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/progression/RewardedVideo.h"
#include "game/progression/WinPopupHandler.h"

void NotEnoughPopup::Describe(Fields<NotEnoughPopup>& f) {
    f.Field("Replaybtn", &NotEnoughPopup::Replaybtn, Required)
        .Field("adsbtn", &NotEnoughPopup::adsbtn, Required)
        .Field("closebtn", &NotEnoughPopup::closebtn)
        .Field("adNeededCount", &NotEnoughPopup::adNeededCount)
        .Method("ReplayBtnClicked", &NotEnoughPopup::ReplayBtnClicked)
        .Method("AdsBtnClicked", &NotEnoughPopup::AdsBtnClicked)
        .Method("CloseBtnClicked", &NotEnoughPopup::CloseBtnClicked);
}
CARHOP_REGISTER_COMPONENT(NotEnoughPopup);

void NotEnoughPopup::Awake() {
    myAnim = GetComponent<Animator>();
}

Text* NotEnoughPopup::WatchAdTxt() const {
    Button* b = adsbtn.Get();
    return b ? b->node()->GetComponentInChildren<Text>(true) : nullptr;
}

void NotEnoughPopup::ShowCount() {
    if (Text* t = WatchAdTxt())
        t->SetText(fmt::format("Unlock {}/{}", adWatchCount, adNeededCount));
}

void NotEnoughPopup::OnEnable() {
    closing = false;
    ShowCount();
    // Reaching the goal switched this button off, so a reopened popup must switch it on again.
    if (Button* b = adsbtn.Get()) b->SetInteractable(true);
}

void NotEnoughPopup::AdsBtnClicked() {
    // The video may end after the popup is gone; the handle then reads null and nothing runs.
    Handle<NotEnoughPopup> self(this);
    ShowRewardedVideo([self] {
        if (NotEnoughPopup* p = self.Get()) p->RewardPlayer();
    });
}

// With adNeededCount 2, the first video shows "Unlock 1/2"; the second shows "Unlock 2/2",
// disables the button, sets the count to 0 and runs the callback. The label is written before the
// reset, so it keeps showing 2/2 until the next OnEnable. A needed count of 0 or less still takes
// one video, since the test runs only after a reward.
void NotEnoughPopup::RewardPlayer() {
    ++adWatchCount;
    ShowCount();
    if (adWatchCount >= adNeededCount) {
        if (Button* b = adsbtn.Get()) b->SetInteractable(false);
        adWatchCount = 0;
        if (rewardCallBack) rewardCallBack();
    }
}

void NotEnoughPopup::ReplayBtnClicked() {
    Log::Error("Add store popup opening here");
    adWatchCount = 0;
    // A missing manager or win popup skips the scene change, but this popup still closes.
    if (GameManager* gm = GameManager::instance)
        if (WinPopupHandler* w = gm->wPh.Get()) w->ShiftScene();
    StartRoutine(HideThisPopup());
}

void NotEnoughPopup::CloseBtnClicked() {
    StartRoutine(HideThisPopup());
}

Routine NotEnoughPopup::HideThisPopup() {
    closing = true;
    if (Animator* a = myAnim.Get()) a->Play(SharedPref::PopupClose);
    co_await Wait(0.667f);
    // Cleared before the node goes inactive, so Closing() is true just for the length of the
    // closing animation.
    closing = false;
    node()->SetActive(false);
}
