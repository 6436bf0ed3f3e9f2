/*
 * Works out from the stored level, the unlock levels and the purchase strings which dish to show,
 * lists its variants and decides when the player may leave. SetPopupFor sets the mode and
 * nextLevel, Calculate picks toEnable, and SideBtnClick passes that dish through curDCode to
 * SetRecipePanel, which fills the pooled bars. Two routines wait on shared flags: the scroll on
 * canSetScroll, the continue button on allowContinue. Purchases and continue both store their
 * progress through SetImpValues. OnEnable rearms the opening clip and clears canSetScroll, so the
 * node has to be enabled before SetPopupFor on each showing.
 */
#include "game/progression/WinPopupHandler.h"

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/content/FieldsImpl.h"
#include "engine/content/Prefab.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/orders/OrderMachine.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/CameraController.h"
#include "game/progression/GameTimeManager.h"
#include "game/progression/NotAvailablePopup.h"
#include "game/progression/NotEnoughPopup.h"
#include "game/progression/OrderBill.h"
#include "game/progression/UnlockDishBarConfig.h"
#include "game/progression/WatchVideoPopup.h"
#include "game/services/AdsHandler.h"
#include "game/serving/CollectionHandler.h"
#include "platform/Random.h"

// Fields without Required may be absent: Awake looks for myAnim on the node itself, and the other
// optional ones are null-checked or looped over where they are used.
void WinPopupHandler::Describe(Fields<WinPopupHandler>& f) {
    f.Field("sideBarBtns", &WinPopupHandler::sideBarBtns, Required)
        .Field("sHT", &WinPopupHandler::sHT)
        .Field("tripleRewardBtn", &WinPopupHandler::tripleRewardBtn, Required)
        .Field("CurLevelText", &WinPopupHandler::CurLevelText, Required)
        .Field("coinGainTxt", &WinPopupHandler::coinGainTxt, Required)
        .Field("tripalRewardTxt", &WinPopupHandler::tripalRewardTxt, Required)
        .Field("dishBarContainer", &WinPopupHandler::dishBarContainer, Required)
        .Field("dishBar", &WinPopupHandler::dishBar, Required)
        .Field("closeBtn", &WinPopupHandler::closeBtn, Required)
        .Field("continueBtn", &WinPopupHandler::continueBtn, Required)
        .Field("myAnim", &WinPopupHandler::myAnim)
        .Field("reciepyWindow", &WinPopupHandler::reciepyWindow)
        .Field("winOnly", &WinPopupHandler::winOnly)
        .Field("recipeOnly", &WinPopupHandler::recipeOnly)
        .Method("SideBtnClick", &WinPopupHandler::SideBtnClick)
        .Method("ContinueBtnPressed", &WinPopupHandler::ContinueBtnPressed)
        .Method("CloseBtnPressed", &WinPopupHandler::CloseBtnPressed)
        .Method("RewardBtnPressed", &WinPopupHandler::RewardBtnPressed)
        .Method("EnableNoThanks", &WinPopupHandler::EnableNoThanks)
        .Method("ReSetPopup", &WinPopupHandler::ReSetPopup);
}
CARHOP_REGISTER_COMPONENT(WinPopupHandler);

namespace {

void Show(const Handle<Node>& n, bool visible) {
    if (Node* p = n.Get()) p->SetActive(visible);
}
void SetText(const Handle<Text>& t, const std::string& value) {
    if (Text* p = t.Get()) p->SetText(value);
}
void Sfx(Sound s, Node* on) {
    if (AudioController::Instance) AudioController::Instance->PlaySfxSound(s, on);
}
// Cuts at every comma and keeps empty pieces, so positions stay aligned with variant ids: "1,0,1"
// gives three parts, and "1,,1" also gives three with the middle one empty.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(',', start);
        parts.push_back(text.substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}
}  // namespace

// --- opening ---------------------------------------------------------------------------------

void WinPopupHandler::Awake() {
    if (!myAnim) myAnim = GetComponent<Animator>();
    // Past the last milestone a calculation finds no level above and keeps the one before;
    // in a fresh run that is the saved milestone, never a 0 that would turn the level bar
    // negative.
    nextDUnlkLvl = GameManager::NextDishLevel(-1);
    lastDishUL = GameManager::LastDishLevel(-1);
}

// Resets what belongs to one showing. The count of 0 opens the coin reward again, and
// canPlayPopupAnim lets the next SetRecipePanel play the opening clip.
void WinPopupHandler::OnEnable() {
    canPlayPopupAnim = true;
    closing = false;
    if (GameTimeManager::instance) GameTimeManager::instance->CalculateDayForReward();
    count = 0;
    canSetScroll = false;
    // The pool is filled at the first enabling only; later showings reuse the same bars.
    if (allBars.empty())
        for (int i = 0; i < kInitialBars; ++i) NewBar();
    SetSHT();
}

void WinPopupHandler::OnDisable() {
    // Leaving the recipe book is one of the moments an interstitial may follow; a won level's
    // popup has had its ad moment when it opened.
    if (!iswinPopup && AdsHandler::Instance) AdsHandler::Instance->ShowPopupsAds();
}

// Adds one hidden copy of the template to the pool. Returns null when there is no template or the
// copy fails, which makes SetRecipePanel end its list early.
Node* WinPopupHandler::NewBar() {
    Node* original = dishBar.Get();
    Node* bar = original ? Instantiate(original, dishBarContainer.Get()) : nullptr;
    if (!bar) return nullptr;
    bar->SetActive(false);
    allBars.emplace_back(bar);
    return bar;
}

// The scores are drawn at random for each text at every enabling; nothing about the served order
// goes into them.
void WinPopupHandler::SetSHT() {
    for (const Handle<Text>& t : sHT)
        SetText(t, fmt::format("{}/10", Random::Shared().Range(7, 11)));
}

// Sets up either mode from the stored level. Both exits start hidden and come back through
// EnableNoThanks and EnableContinue. After winning level 6, nextLevel is 7; the recipe book opened
// at level 6 keeps nextLevel at 6.
void WinPopupHandler::SetPopupFor(bool win) {
    iswinPopup = win;
    Show(continueBtn, false);
    Show(closeBtn, false);
    Show(winOnly, win);
    Show(recipeOnly, !win);
    curLevel = GameManager::GetHighestLevel();
    SetText(CurLevelText, std::to_string(curLevel));
    if (win) {
        nextLevel = curLevel + 1;
        // The bill is copied here because the running price starts over with the next order, while
        // the reward video may pay much later.
        gainedCoins = OrderBill::Current();
        SetText(coinGainTxt, std::to_string(gainedCoins));
        if (Button* b = tripleRewardBtn.Get()) b->SetInteractable(true);
        doubleCoins = 2 * gainedCoins;
        SetText(tripalRewardTxt, std::to_string(doubleCoins));
    } else {
        nextLevel = curLevel;
    }
    Log::Error("Now Calculating with false");
    Calculate(false);
    Log::Error("Opening the panel to which ever is calculated to enable");
    SideBtnClick(toEnable);
}

void WinPopupHandler::ReSetPopup() {
    SetPopupFor(iswinPopup);
}

// Releases the scroll routine that SetRecipePanel left waiting on canSetScroll, and starts the
// wait for the continue button.
void WinPopupHandler::EnableNoThanks() {
    canSetScroll = true;
    opened = true;
    // Nothing else ever offers a way out of the recipe book, so it gets its close button
    // here; the level-complete popup is left only through continue.
    if (!iswinPopup) Show(closeBtn, true);
    StartRoutine(EnableContinue());
}

Routine WinPopupHandler::EnableContinue() {
    co_await Wait(1.0f);
    // While a due variant is still locked in win mode this keeps waiting; PurchaseDish sets
    // allowContinue and so brings the button up.
    co_await WaitUntil([this] { return allowContinue; });
    Show(continueBtn, true);
}

// --- dish choice -----------------------------------------------------------------------------

void WinPopupHandler::Calculate(bool onlyCalculate) {
    // Finds the milestones around nextLevel and, unless onlyCalculate is set, the dish to open.
    // With nextLevel 7 and unlock levels 5, 7 and 10 the differences are -2, 0 and 3, so
    // lastDishUL becomes 7, nextDUnlkLvl becomes 10, and the dish with the 7 is chosen.
    toEnable = -1;
    // Without this reset SideBtnClick would ignore the chosen dish when it is the one shown last.
    curEnable = -1;
    // These starting values also bound the search: only levels 1 to 99 above, or 0 to 99 below,
    // nextLevel can replace a milestone.
    pDifUper = 100;
    pDifLower = -100;
    int candidate = -1;
    for (int code = 0; code < kDishCount; ++code) {
        const DishData* dish = GameProgress::GetDishData(static_cast<DishCode>(code));
        if (!dish) continue;
        for (const VData& v : dish->myVarData) {
            const int L = v.unlockLevel;
            const int d = L - nextLevel;
            if (d > 0 && d < pDifUper) {
                pDifUper = d;
                nextDUnlkLvl = L;
            }
            if (d <= 0 && d > pDifLower) {
                pDifLower = d;
                lastDishUL = L;
            }
            // The first dish in code order with a variant due at nextLevel wins, and continue
            // stays blocked until SetRecipePanel finds that variant owned or a purchase is made.
            if (!onlyCalculate && toEnable == -1 && L == nextLevel) {
                allowContinue = false;
                toEnable = code;
            }
        }
    }
    if (toEnable != -1) return;
    Log::Error(fmt::format("And the dish video unlock value is: {}", candidate));
    if (!onlyCalculate) {
        for (int code = 0; code < kDishCount && toEnable == -1; ++code) {
            const DishData* dish = GameProgress::GetDishData(static_cast<DishCode>(code));
            if (!dish) continue;
            for (const VData& v : dish->myVarData) {
                if (toEnable != -1) break;
                if (v.unlockLevel == nextLevel) {
                    allowContinue = false;
                    toEnable = code;
                } else if (CanShowFreeBtn(v.unlockLevel) && (candidate == -1 || code < candidate)) {
                    // Codes rise through the loop, so the first dish that can offer a free unlock
                    // is kept.
                    candidate = code;
                }
            }
        }
        Log::Error(fmt::format("And the dish video unlock value is: {}", candidate));
        if (toEnable != -1) return;
    }
    // With nothing due and nothing free, a random dish is shown. An onlyCalculate run also ends
    // here, so it too leaves allowContinue true.
    if (candidate == -1) candidate = Random::Shared().Int(kDishCount);
    toEnable = candidate;
    allowContinue = true;
}

// True only for a level above the last milestone and up to the next one. With milestones 7 and 10
// a variant at 10 qualifies, while those at 7 and 13 do not.
bool WinPopupHandler::CanShowFreeBtn(int dishUnlockingLevel) const {
    Prefs& prefs = Prefs::Shared();
    // The showCount test limits a list to one free offer: SetRecipePanel raises it after the
    // first, and SideBtnClick clears it for the next dish.
    return prefs.GetString(SharedPref::CanUnlockForFree, "false") == "true" &&
           prefs.GetInt(SharedPref::SameDayUnlockCount, 0) <= 1 && showCount <= 0 &&
           lastDishUL < dishUnlockingLevel && dishUnlockingLevel <= nextDUnlkLvl &&
           !DueVariantLocked();
}

// A free unlock moves the level up to its recipe's; offered while the recipe due at the next
// level is still locked, it would carry the player past a recipe the coming orders need.
bool WinPopupHandler::DueVariantLocked() const {
    // Looks through all dishes, not just the one on screen, since the due variant may belong to
    // another.
    for (DishCode code : kAllDishCodes) {
        const std::vector<VData>* vars = GameProgress::GetDishVariants(code);
        if (!vars) continue;
        for (const VData& v : *vars)
            if (v.unlockLevel == nextLevel && !GameProgress::IsVariantUnlocked(code, v.id))
                return true;
    }
    return false;
}

void WinPopupHandler::SideBtnClick(int codeIndex) {
    // While a due variant holds the player in win mode, only the tab of its dish responds.
    if (!allowContinue && iswinPopup && codeIndex != toEnable) return;
    if (codeIndex == curEnable || !canSelectDish) return;
    if (codeIndex < 0 || codeIndex >= kDishCount) {
        Log::Error(fmt::format("No dish {} to show in the recipe list", codeIndex));
        return;
    }
    // Has to be cleared before SetRecipePanel runs, or an offer counted for the previous dish
    // would suppress the one in this list.
    showCount = 0;
    curEnable = curDCode = codeIndex;
    for (std::size_t i = 0; i < sideBarBtns.size(); ++i) {
        Button* b = sideBarBtns[i].Get();
        if (Node* light = b ? b->node()->GetChild(0) : nullptr)
            light->SetActive(static_cast<int>(i) == codeIndex);
    }
    SetRecipePanel();
}

// --- the variant list ------------------------------------------------------------------------

void WinPopupHandler::DisableAllBars() {
    variantCount = 0;
    uVCount = 0;
    canSetScroll = false;
    for (const Handle<Node>& b : allBars) Show(b, false);
}

UnlockDishBarConfig* WinPopupHandler::BarAt(std::size_t k) const {
    Node* n = k < allBars.size() ? allBars[k].Get() : nullptr;
    return n ? n->GetComponent<UnlockDishBarConfig>() : nullptr;
}

// Rebuilds the list for curDCode: hides the whole pool, reads the stored purchases, then sets one
// bar per variant as owned or locked.
void WinPopupHandler::SetRecipePanel() {
    DisableAllBars();
    const auto code = static_cast<DishCode>(curDCode);
    const DishData* dish = GameProgress::GetDishData(code);
    selectedDishVar = dish ? dish->myVarData : std::vector<VData>{};
    dishPurchaseString = GameManager::GetPurhcaseString(code);
    Log::Error("The selected dish Puchasing history is :- " + dishPurchaseString);
    const std::vector<std::string> purchased = Split(dishPurchaseString);

    for (std::size_t k = 0; k < selectedDishVar.size(); ++k) {
        const VData& v = selectedDishVar[k];
        // The pool grows on demand: a dish with 14 variants adds two bars to the initial 12.
        if (k >= allBars.size() && !NewBar()) break;
        UnlockDishBarConfig* bar = BarAt(k);
        if (!bar) {
            Log::Error("The unlock bar template has no UnlockDishBarConfig");
            break;
        }
        // An element past the end of a string saved before the dish grew reads as locked.
        const auto index = static_cast<std::size_t>(v.id - 1);
        // Ids count from 1 and the string's positions from 0, so id 3 reads the third element. The
        // id test comes first because id 0 would wrap to a huge index.
        if (v.id >= 1 && index < purchased.size() && purchased[index] == "1") {
            Log::Error(fmt::format("Dish {} is already purchased", v.id));
            if (v.unlockLevel == nextLevel) {
                Log::Error(
                    "Since its already purchased and its this variants turn to get unlock, We "
                    "will allow continue btn here");
                // Lifts the block Calculate set for this level, as the due variant needs no
                // further purchase.
                allowContinue = true;
            }
            bar->SetUnlockedbar(v);
        } else {
            // Remembers the locked due variant as the place SetScrollWindow scrolls to.
            if (v.unlockLevel == nextLevel) uVCount = v.id;
            showFree = CanShowFreeBtn(v.unlockLevel);
            if (showFree) {
                if (uVCount == 1) uVCount = v.id;
                ++showCount;
            }
            bar->SetFreeBtn(showFree);
            // The id is copied because the callback outlives v, which refers into selectedDishVar
            // and is gone once another dish is shown.
            const int id = v.id;
            bar->SetBar(
                v, [this, id] { PurchaseDish(id); }, v.unlockLevel == nextLevel);
        }
    }
    // Once the popup is open a tab switch places its list at once: the opening's end, which
    // lets the first list scroll, is not coming again.
    if (!canPlayPopupAnim && opened) canSetScroll = true;
    // The clip plays once per enabling; later tab switches only change the list.
    if (canPlayPopupAnim) {
        canPlayPopupAnim = false;
        opened = false;
        if (Animator* a = myAnim.Get())
            a->Play(iswinPopup ? SharedPref::WinPopup : SharedPref::PopupOpen);
    }
    // One waiting scroll at a time: a dish switch replaces the one before.
    StopRoutine(scrollRoutine);
    scrollRoutine = StartRoutine(SetScrollWindow());
}

Routine WinPopupHandler::SetScrollWindow() {
    co_await WaitUntil([this] { return canSetScroll; });
    const int N = static_cast<int>(selectedDishVar.size());
    // Read before the branch below overwrites uVCount.
    const int u = uVCount;
    variantCount = N;
    float value = 1.0f;
    // The last variant gets 0 and the first two get 1, as does a list with nothing due, where u is
    // 0.
    if (u == N) {
        value = 0.0f;
    } else if (u < 3 || N <= 2) {
        value = 1.0f;
    } else {
        variantCount = N - 2;
        uVCount = u - 2;
        // Positions in between are spread evenly: with 8 variants and the fifth one due, the value
        // is 1 - 3/6 = 0.5.
        value = 1.0f - static_cast<float>(u - 2) / static_cast<float>(N - 2);
    }
    if (value <= 1.0f)
        if (ScrollRect* s = reciepyWindow.Get()) s->SetVerticalNormalizedPosition(value);
}

// --- purchases and continue ------------------------------------------------------------------

void WinPopupHandler::PurchaseDish(int id) {
    Sfx(Sound::Reward, node());
    // Tab clicks are ignored until the purchase is stored, so curDCode cannot change under it.
    canSelectDish = false;
    allowContinue = true;
    const auto code = static_cast<DishCode>(curDCode);
    const DishData* dish = GameProgress::GetDishData(code);
    const int variants = dish ? static_cast<int>(dish->myVarData.size()) : 0;
    // Written at the dish's full length whatever was stored, so a short string grows here.
    GameManager::SetDishPurchaseData(
        GameProgress::WithVariantUnlocked(GameManager::GetPurhcaseString(code), id, variants),
        code);
    canSelectDish = true;
    SetImpValues();
}

// Stores the progress and can run twice for one win, first from a purchase and then from continue.
// Going from 6 to 7, the first call raises the level to 7; the second finds 7 already stored and
// only recalculates, so the level does not rise twice.
void WinPopupHandler::SetImpValues() {
    const int h = GameManager::GetHighestLevel();
    if (h < nextLevel) {
        GameManager::SetHighestLevel(nextLevel);
    } else {
        // The stored level may already be past nextLevel after a free unlock, so it is taken over
        // and the milestones are worked out again around it.
        nextLevel = h;
        Calculate(true);
    }
    // Stored after any recalculation, so that Awake reads back milestones that fit the stored
    // level.
    GameManager::LastDishLevel(lastDishUL);
    GameManager::NextDishLevel(nextDUnlkLvl);
}

void WinPopupHandler::ContinueBtnPressed() {
    Sfx(Sound::BtnClick, node());
    // The button may still be pressed while blocked, so the rule is checked here as well as in
    // EnableContinue.
    if (!allowContinue && iswinPopup) return;
    SetImpValues();
    ShiftScene();
}

void WinPopupHandler::ShiftScene() {
    if (GameManager::instance) GameManager::instance->SetLevelBar();
    if (CameraController::instance) CameraController::instance->ShiftCameTo(CamPos::Play);
    if (CollectionHandler* ch = CollectionHandler::Instance()) ch->ResetCollectionArea();
    count = 0;
    if (AudioController::Instance) AudioController::Instance->PlayBgMusic(Sound::MainMenu);
    if (OrderMachine::instance) OrderMachine::instance->DisableMenuScreen(true);
    // Comes last because disabling the node runs OnDisable, which in recipe mode may bring up an
    // ad.
    node()->SetActive(false);
}

// Leaves without SetImpValues, so closing the book stores no level or milestone.
void WinPopupHandler::CloseBtnPressed() {
    Sfx(Sound::BtnClick, node());
    showCount = 0;
    if (Animator* a = myAnim.Get()) a->Play(SharedPref::PopupClose);
    closing = true;
    // The node stays active for 0.667 seconds after the closing clip starts; OnDisable runs only
    // after that.
    StartRoutine(HidePopup(0.667f));
}

// Checks the small popups before this one, so one key press closes a single layer. A popup already
// on its way out still takes the key but is not closed again.
bool WinPopupHandler::Back() {
    GameManager* gm = GameManager::instance;
    if (!gm) return false;
    if (Node* menu = gm->general.mainMenu.Get(); menu && menu->parent()) {
        Node* ui = menu->parent();
        // Goes from the last child to the first; the decrement inside the test keeps the unsigned
        // index from wrapping below 0.
        for (std::size_t i = ui->childCount(); i-- > 0;) {
            Node* c = ui->GetChild(i);
            if (auto* na =
                    c->activeInHierarchy() ? c->GetComponent<NotAvailablePopup>() : nullptr) {
                na->OkBtnPressed();
                return true;
            }
        }
    }
    if (NotEnoughPopup* ne = gm->notEnoughPopup.Get(); ne && ne->node()->activeSelf()) {
        if (!ne->Closing()) ne->CloseBtnClicked();
        return true;
    }
    if (WatchVideoPopup* wv = gm->wVP.Get(); wv && wv->node()->activeSelf()) {
        if (!wv->Closing()) wv->RejectBtnPressed();
        return true;
    }
    if (!node()->activeSelf()) return false;
    // In win mode, or while the closing clip plays, nothing happens, but the key still counts as
    // handled.
    if (!iswinPopup && !closing) CloseBtnPressed();
    return true;
}

Routine WinPopupHandler::HidePopup(float delay) {
    co_await Wait(delay);
    node()->SetActive(false);
}

// --- coins video -----------------------------------------------------------------------------

void WinPopupHandler::RewardBtnPressed() {
    Sfx(Sound::BtnClick, node());
    // A count other than 0 means this win's video has already paid.
    if (count != 0 || !iswinPopup) return;
    GameManager* gm = GameManager::instance;
    WatchVideoPopup* wvp = gm ? gm->wVP.Get() : nullptr;
    if (!wvp) return;
    wvp->node()->SetActive(true);
    // The reward can arrive after this popup is gone; the handle then gives null and nothing is
    // paid, where a captured this would dangle.
    Handle<WinPopupHandler> self(this);
    wvp->OpenDoubleCashPanel([self] {
        if (WinPopupHandler* w = self.Get()) w->GiveTripleReward();
    });
}

void WinPopupHandler::GiveTripleReward() {
    // Two videos asked for before the first paid must not pay twice.
    if (count != 0) return;
    Sfx(Sound::Reward, node());
    GameManager* gm = GameManager::instance;
    if (WatchVideoPopup* wvp = gm ? gm->wVP.Get() : nullptr) wvp->SetRewardChanges(1, 1);
    // Raised in the same call that pays, so a second reward callback stops at the check above.
    ++count;
    if (Button* b = tripleRewardBtn.Get()) b->SetInteractable(false);
    // Adds the bill once more, not the doubled sum: for a bill of 40 the stored coins grow by 40
    // while the label goes from 40 to 80.
    GameManager::SetCoinsCount(GameManager::GetCoinsCount() + gainedCoins);
    SetText(coinGainTxt, std::to_string(doubleCoins));
}
