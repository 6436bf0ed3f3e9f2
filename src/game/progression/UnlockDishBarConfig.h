// UnlockDishBarConfig: one row of the level-complete popup's variant list. Shows a variant
// with its picture, name and unlock level and offers the ways to unlock it: coins at any time
// when there are enough; for the variant due at the next level, rewarded videos in the
// not-enough popup when coins are short; for the variant at the next dish milestone, the
// free unlock by videos in the watch-video popup while the daily clock allows one.
// Every unlock calls back into the popup (UnlockDishCall), which records it.
#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "game/core/DishData.h"

class Button;
class Image;
class Text;
template <class T>
class Fields;

class UnlockDishBarConfig final : public Behaviour {
public:
    VData myData;
    Handle<Image> myImg;
    Handle<Text> myName;
    Handle<Text> unlockLvlTxt;
    Handle<Text> adCountTxt;
    Handle<Text> priceTxt;
    Handle<Button> myBtn;
    Handle<Button> videoBtn;
    Handle<Node> lockImg;
    Handle<Node> unlockedDscp;
    Handle<Node> indicationArrow;
    std::function<void()> UnlockDishCall;
    bool canUnlockNow = false;
    int adCount = 0;
    int adCountNeeded = 2;
    bool canUnlock = false;

    static void Describe(Fields<UnlockDishBarConfig>& f);
    void Awake() override;
    void OnEnable() override;

    void SetBar(const VData& data, std::function<void()> call, bool unlockAvailable);
    void SetUnlockedbar(const VData& data);
    void SetFreeBtn(bool val);
    void UnlockThisDishNow();
    void VideoBtnClicked();
    void BuyBtnClicked();
    void IncreaseCount();

private:
    void ShowAdCount();
    void ShowVariant(const VData& data);
};
