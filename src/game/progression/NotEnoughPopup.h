// NotEnoughPopup: opened by an unlock bar when coins are short for the variant due at the
// next level. Its videos unlock that variant without coins (rewardCallBack, set by the bar);
// its replay button returns to the main menu so the player can earn the coins instead.
// The video count lives in memory and survives closing; it goes back to 0 when the goal is
// reached or on replay.
#pragma once

#include <functional>

#include "engine/core/Behaviour.h"

class Animator;
class Button;
class Text;
template <class T>
class Fields;

class NotEnoughPopup final : public Behaviour {
public:
    Handle<Button> Replaybtn;
    Handle<Button> adsbtn;
    Handle<Button> closebtn;
    Handle<Animator> myAnim;
    std::function<void()> rewardCallBack;
    int adWatchCount = 0;
    int adNeededCount = 2;

    // The first text among the children of adsbtn; null without one.
    Text* WatchAdTxt() const;

    static void Describe(Fields<NotEnoughPopup>& f);
    void Awake() override;
    void OnEnable() override;

    void ReplayBtnClicked();
    void AdsBtnClicked();
    void CloseBtnClicked();
    void RewardPlayer();
    bool Closing() const { return closing; }

private:
    void ShowCount();
    Routine HideThisPopup();
    bool closing = false;
};
