/*
 * Runs one card of the menu, where the player counts up portions of a dish variant. The count
 * lives in myInfo.amount; the plus and minus handlers change it and then refresh the label through
 * SetAmountTxt. When a plus press brings the count to neededAmount, the card raises
 * CheckDishAmount, and DisableBtns answers on the cards listening to it.
 */
#include "game/orders/MenuItemConfig.h"

#include <fmt/format.h>

#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/Picture.h"
#include "game/presentation/AudioController.h"

void MenuItemConfig::Describe(Fields<MenuItemConfig>& f) {
    f.Field("menuImg", &MenuItemConfig::menuImg, Required)
        .Field("varName", &MenuItemConfig::varName, Required)
        .Field("selectedAmount", &MenuItemConfig::selectedAmount, Required)
        .Field("plus", &MenuItemConfig::plus, Required)
        .Field("minus", &MenuItemConfig::minus, Required)
        .Field("lockedView", &MenuItemConfig::lockedView, Required)
        .Field("crossIcon", &MenuItemConfig::crossIcon, Required)
        .Field("neededAmount", &MenuItemConfig::neededAmount)
        .Field("unlockLevelTxt", &MenuItemConfig::unlockLevelTxt)
        .Method("PlusBtnPressed", &MenuItemConfig::PlusBtnPressed)
        .Method("MinusBtnPressed", &MenuItemConfig::MinusBtnPressed);
}
CARHOP_REGISTER_COMPONENT(MenuItemConfig);

void MenuItemConfig::Awake() {
    // The buttons are children of the card and go with it, so plain captures are safe.
    if (Button* p = plus.Get()) p->onClick.AddListener([this] { PlusBtnPressed(); });
    if (Button* m = minus.Get()) m->onClick.AddListener([this] { MinusBtnPressed(); });
}

void MenuItemConfig::OnEnable() {
    // Registered under the card's own pointer, so OnDisable can remove just this entry and a
    // hidden card is no longer called.
    CheckDishAmount.Add(this, [this] { DisableBtns(); });
}

void MenuItemConfig::OnDisable() {
    CheckDishAmount.Remove(this);
}

void MenuItemConfig::SetDisplayMenu(bool isUnlocked, const std::string& name,
                                    const std::string& dishImg) {
    // A locked card shows its cover and an empty name but still gets its picture.
    if (Node* l = lockedView.Get()) l->SetActive(!isUnlocked);
    if (Text* t = varName.Get()) t->SetText(isUnlocked ? name : std::string());
    ShowPicture(menuImg.Get(), dishImg);
    if (Text* t = selectedAmount.Get()) t->SetText("0");
}

void MenuItemConfig::SetUnlockLevel(int level) {
    if (Text* t = unlockLevelTxt.Get()) t->SetText(fmt::format("Unlocks at level {}", level));
}

void MenuItemConfig::PlusBtnPressed() {
    Log::Error("Plus Btn Pressed");
    AudioController* ac = AudioController::Instance;
    // A needed amount of 0 means that this item is not wanted: the press is refused with a sound
    // and a cross, and the count stays as it was.
    if (neededAmount == 0) {
        if (ac) ac->PlaySfxSound(Sound::Error, node());
        if (Node* c = crossIcon.Get()) c->SetActive(true);
        StartRoutine(CrossRoutine());
        if (Button* p = plus.Get()) p->SetInteractable(false);
        return;
    }
    if (ac) ac->PlaySfxSound(Sound::MenuItemSelect, node());
    if (myInfo.amount <= kMaxAmount - 1) ++myInfo.amount;
    SetAmountTxt();
    // Only an exact match counts. With 2 needed, the first press gives 1 and raises nothing; the
    // second gives 2 and raises the event.
    if (myInfo.amount == neededAmount && !CheckDishAmount.Empty()) CheckDishAmount.Raise();
}

Routine MenuItemConfig::CrossRoutine() {
    // The wait comes first, so plus is switched back on only after PlusBtnPressed has switched it
    // off. Keeping it off meanwhile stops further presses from starting overlapping crosses.
    co_await Wait(0.383f);
    if (Node* c = crossIcon.Get()) c->SetActive(false);
    if (Button* p = plus.Get()) p->SetInteractable(true);
}

void MenuItemConfig::MinusBtnPressed() {
    Log::Error("Minus Btn Pressed");
    // The count stops at 0. Going down raises no event, even when it lands on the needed amount.
    if (myInfo.amount > 0) --myInfo.amount;
    SetAmountTxt();
}

void MenuItemConfig::DisableBtns() {
    if (Button* p = plus.Get()) p->SetInteractable(false);
    if (Button* m = minus.Get()) m->SetInteractable(false);
}

void MenuItemConfig::SetAmountTxt() {
    if (Text* t = selectedAmount.Get()) t->SetText(std::to_string(myInfo.amount));
}
