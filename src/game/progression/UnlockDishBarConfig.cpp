/*
 * Shows one variant as a row that is either locked (SetBar) or unlocked (SetUnlockedbar), and
 * turns clicks into an unlock. Coins, the not-enough popup's reward and the free videos all end in
 * UnlockThisDishNow, which runs the owner's callback and then switches the row to its unlocked
 * look. The free route passes through BuyBtnClicked with canUnlockNow set, so that flag takes the
 * place of payment. Rows are reused for other variants, and the count of watched videos lives in
 * one preference shared by them all.
 */
#include "game/progression/UnlockDishBarConfig.h"

#include <fmt/format.h>

#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/Picture.h"
#include "game/core/SharedPref.h"
#include "game/presentation/AudioController.h"
#include "game/progression/GameTimeManager.h"
#include "game/progression/NotAvailablePopup.h"
#include "game/progression/NotEnoughPopup.h"
#include "game/progression/WatchVideoPopup.h"
#include "platform/Clock.h"

void UnlockDishBarConfig::Describe(Fields<UnlockDishBarConfig>& f) {
    f.Field("myImg", &UnlockDishBarConfig::myImg, Required)
        .Field("myName", &UnlockDishBarConfig::myName, Required)
        .Field("unlockLvlTxt", &UnlockDishBarConfig::unlockLvlTxt, Required)
        .Field("adCountTxt", &UnlockDishBarConfig::adCountTxt, Required)
        .Field("priceTxt", &UnlockDishBarConfig::priceTxt, Required)
        .Field("myBtn", &UnlockDishBarConfig::myBtn, Required)
        .Field("videoBtn", &UnlockDishBarConfig::videoBtn, Required)
        .Field("lockImg", &UnlockDishBarConfig::lockImg, Required)
        .Field("unlockedDscp", &UnlockDishBarConfig::unlockedDscp, Required)
        .Field("indicationArrow", &UnlockDishBarConfig::indicationArrow, Required)
        .Field("adCountNeeded", &UnlockDishBarConfig::adCountNeeded)
        .Method("BuyBtnClicked", &UnlockDishBarConfig::BuyBtnClicked)
        .Method("VideoBtnClicked", &UnlockDishBarConfig::VideoBtnClicked);
}
CARHOP_REGISTER_COMPONENT(UnlockDishBarConfig);

namespace {
void Show(const Handle<Node>& n, bool visible) {
    if (Node* p = n.Get()) p->SetActive(visible);
}
template <class T>
void ShowComponent(const Handle<T>& c, bool visible) {
    if (T* p = c.Get()) p->node()->SetActive(visible);
}
}  // namespace

void UnlockDishBarConfig::Awake() {
    // The buttons are children of the bar and go with it, so capturing this is safe.
    if (Button* b = myBtn.Get()) {
        // Clears what was attached before, so one click runs the handler once.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] { BuyBtnClicked(); });
    }
    if (Button* b = videoBtn.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] { VideoBtnClicked(); });
    }
}

void UnlockDishBarConfig::OnEnable() {
    // Read at each enable because the rows share this key: a video watched on one row shows as 1/2
    // on the next row that opens.
    adCount = Prefs::Shared().GetInt(SharedPref::UnlockDishAdCount, 0);
    // The popup sets the free button before it shows the bar; the count it wrote then was
    // the bar's old one, so the label is written again with the count just read.
    ShowAdCount();
}

void UnlockDishBarConfig::ShowAdCount() {
    if (Text* t = adCountTxt.Get()) t->SetText(fmt::format("{}/{}", adCount, adCountNeeded));
}

void UnlockDishBarConfig::ShowVariant(const VData& data) {
    // BuyBtnClicked later takes the price and level from this copy. UnlockThisDishNow passes
    // myData itself, so data can be the very object assigned to.
    myData = data;
    if (Text* t = myName.Get()) t->SetText(data.name);
    ShowPicture(myImg.Get(), data.varImg);
    if (Text* t = unlockLvlTxt.Get()) t->SetText(std::to_string(data.unlockLevel));
}

// Leaves the video button as it is, so SetFreeBtn has to be called for each locked variant too, or
// a reused row keeps the button state of its last one.
void UnlockDishBarConfig::SetBar(const VData& data, std::function<void()> call,
                                 bool unlockAvailable) {
    ShowVariant(data);
    canUnlock = unlockAvailable;
    Show(unlockedDscp, false);
    UnlockDishCall = std::move(call);
    // Shown even when the variant is not due: with enough coins it can be bought early, and
    // otherwise the click explains why not.
    ShowComponent(myBtn, true);
    Show(lockImg, !unlockAvailable);
    Show(indicationArrow, unlockAvailable);
    // Enabling a hidden row runs OnEnable, which reads the video count again.
    node()->SetActive(true);
    if (Text* t = priceTxt.Get()) t->SetText(std::to_string(data.unlockPrice));
}

void UnlockDishBarConfig::SetUnlockedbar(const VData& data) {
    Show(indicationArrow, false);
    ShowVariant(data);
    ShowComponent(myBtn, false);
    ShowComponent(videoBtn, false);
    Show(lockImg, false);
    Show(unlockedDscp, true);
    node()->SetActive(true);
}

void UnlockDishBarConfig::SetFreeBtn(bool val) {
    ShowComponent(videoBtn, val);
    if (val) ShowAdCount();
}

// Has three outcomes: unlock now, offer the not-enough popup when the variant is due but coins are
// short, or show the level at which it comes.
void UnlockDishBarConfig::BuyBtnClicked() {
    Log::Error(fmt::format("My price is :- {}", myData.unlockPrice));
    const int coins = GameManager::GetCoinsCount();
    // An exact match is enough: 50 coins buy a variant priced 50 and leave 0.
    if (coins >= myData.unlockPrice || canUnlockNow) {
        Log::Error("Can unlock the price is right: ");
        // Tested first, so a free unlock takes no coins even from a player who could pay.
        if (canUnlockNow) {
            // Good for one unlock; left set, the next click on this row would be free as well.
            canUnlockNow = false;
            Log::Error(
                "Setting the date for recieve video ad reward and next day date and increasing "
                "the day reward amount count");
            Prefs& prefs = Prefs::Shared();
            prefs.SetInt(SharedPref::SameDayUnlockCount,
                         prefs.GetInt(SharedPref::SameDayUnlockCount, 0) + 1);
            // One reading of the clock serves both dates, so they cannot fall on different sides
            // of midnight.
            const std::int64_t now = Clock::Shared().Now();
            prefs.SetString(SharedPref::DateForClaimReward, GameTimeManager::ClaimDateText(now));
            prefs.SetString(SharedPref::DateForNextReward, GameTimeManager::NextDateText(now));
            // Raised before the callback runs, because the popup's SetImpValues compares its own
            // next level with the stored one and follows the higher.
            GameManager::SetHighestLevel(myData.unlockLevel);
            if (GameManager::instance) GameManager::instance->SetLevelBar();
            // Runs after the count and both dates are stored, so the new state is what it works
            // from.
            if (GameTimeManager::instance) GameTimeManager::instance->CalculateDayForReward();
        } else {
            GameManager::SetCoinsCount(coins - myData.unlockPrice);
        }
        UnlockThisDishNow();
        return;
    }
    if (AudioController::Instance) AudioController::Instance->PlaySfxSound(Sound::BtnClick, node());
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    if (canUnlock) {
        if (NotEnoughPopup* p = gm->notEnoughPopup.Get()) {
            // A handle rather than this: the reward may arrive after the row is gone, and then it
            // does nothing.
            Handle<UnlockDishBarConfig> self(this);
            p->rewardCallBack = [self] {
                // Goes straight to the unlock, so the player's coins are not touched.
                if (UnlockDishBarConfig* bar = self.Get()) bar->UnlockThisDishNow();
            };
            p->node()->SetActive(true);
        }
        return;
    }
    // The popup is placed beside the main menu; WinPopupHandler::Back looks for it among the same
    // children.
    Node* mainMenu = gm->general.mainMenu.Get();
    Node* parent = mainMenu ? mainMenu->parent() : nullptr;
    if (!gm->general.notAvailablePopup.IsSet()) return;
    if (Node* n = Instantiate(gm->general.notAvailablePopup, parent)) {
        n->SetActive(true);
        if (auto* p = n->GetComponent<NotAvailablePopup>()) p->SetLevel(myData.unlockLevel);
    }
}

void UnlockDishBarConfig::UnlockThisDishNow() {
    // The owner records the purchase first, then the row changes its look.
    if (UnlockDishCall) UnlockDishCall();
    SetUnlockedbar(myData);
}

void UnlockDishBarConfig::VideoBtnClicked() {
    GameManager* gm = GameManager::instance;
    WatchVideoPopup* wvp = gm ? gm->wVP.Get() : nullptr;
    if (!wvp) return;
    wvp->node()->SetActive(true);
    Handle<UnlockDishBarConfig> self(this);
    wvp->OpenDishUnlockPanel([self] {
        if (UnlockDishBarConfig* bar = self.Get()) bar->IncreaseCount();
    });
}

// Runs once for each rewarded video. With 2 needed, the first stores 1; the second reaches 2,
// unlocks through BuyBtnClicked and stores 0, so the next free unlock starts from nothing.
void UnlockDishBarConfig::IncreaseCount() {
    ++adCount;
    ShowAdCount();
    GameManager* gm = GameManager::instance;
    if (WatchVideoPopup* wvp = gm ? gm->wVP.Get() : nullptr)
        wvp->SetRewardChanges(adCount, adCountNeeded);
    int toStore = adCount;
    if (adCount >= adCountNeeded) {
        canUnlockNow = true;
        BuyBtnClicked();
        toStore = 0;
    }
    Prefs::Shared().SetInt(SharedPref::UnlockDishAdCount, toStore);
}
