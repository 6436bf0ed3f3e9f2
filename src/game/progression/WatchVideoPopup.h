// WatchVideoPopup: runs the rewarded videos of a free unlock (dish-unlock panel, opened by an
// unlock bar) and of the extra coins of a won level (double-cash panel, opened by the
// level-complete popup). The opener shows the popup and hands in what a watched video earns;
// a video that was not there earns nothing and changes no count.
#pragma once

#include <functional>

#include "engine/core/Behaviour.h"

class Animator;
class Button;
class Text;
template <class T>
class Fields;

class WatchVideoPopup final : public Behaviour {
public:
    Handle<Node> dishUnlockPanel;
    Handle<Node> doubleCashPanel;
    Handle<Button> watchAdBtn;
    Handle<Button> get2xBtn;
    bool isDoubleCash = false;
    std::function<void()> onReward;

    // The first text among the children of watchAdBtn; null without one.
    Text* WatchAdTxt() const;

    static void Describe(Fields<WatchVideoPopup>& f);

    void OpenDishUnlockPanel(std::function<void()> r_calback);
    void OpenDoubleCashPanel(std::function<void()> r_calback);
    void SetRewardChanges(int count, int need);
    void WatchBtnPressed();
    void RejectBtnPressed();
    bool Closing() const { return closing; }
    void OnEnable() override { closing = false; }

private:
    Routine HideMe();
    bool closing = false;
};
