// WinPopupHandler: the level-complete popup, which is also the recipe book.
//
// Win mode (after a won level): shows the level, the coins the order earned, a rewarded video
// for the same coins again and the dishes with their variants; decides which dish is shown
// first and whether a variant must be unlocked before the player may go on; continue stores
// the next level and the dish milestones and returns the game to its main menu (ShiftScene).
// Recipe mode (the main menu's recipe button): the same list, no reward, no level advance.
//
// Each variant of the shown dish is one pooled unlock bar (UnlockDishBarConfig); an unlock
// comes back through PurchaseDish. The content's opening clips call EnableNoThanks when they
// end, which lets the list scroll to the variant in question and shows continue once it may
// act (and close, in recipe mode).
//
// Sections: opening · dish choice · the variant list · purchases and continue · coins video.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/core/DishData.h"

class Animator;
class Button;
class ScrollRect;
class Text;
class UnlockDishBarConfig;
template <class T>
class Fields;

class WinPopupHandler final : public Behaviour {
public:
    // Authored.
    std::vector<Handle<Button>> sideBarBtns;  // one per dish in DishCode order; child 0 lights
    std::vector<Handle<Text>> sHT;
    Handle<Button> tripleRewardBtn;
    Handle<Text> CurLevelText;
    Handle<Text> coinGainTxt;
    Handle<Text> tripalRewardTxt;
    Handle<Node> dishBarContainer;
    Handle<Node> dishBar;  // an inactive bar in the scene that is copied
    Handle<Node> closeBtn;
    Handle<Node> continueBtn;
    Handle<Animator> myAnim;
    Handle<ScrollRect> reciepyWindow;
    // What only one mode shows: the won level's coins, scores and video; the book's title.
    Handle<Node> winOnly;
    Handle<Node> recipeOnly;

    // Set by code.
    int curDCode = 0;
    std::vector<Handle<Node>> allBars;
    std::vector<VData> selectedDishVar;
    bool canSelectDish = true;
    bool allowContinue = false;
    bool iswinPopup = false;
    bool showFree = false;
    bool canSetScroll = false;
    std::string dishPurchaseString;
    int curLevel = 0;
    int nextLevel = 0;
    int toEnable = -1;
    int curEnable = -1;
    int gainedCoins = 0;
    int doubleCoins = 0;
    int nextDUnlkLvl = 0;
    int lastDishUL = 0;
    int showCount = 0;
    int pDifUper = 100;
    int pDifLower = -100;
    int variantCount = 0;
    int uVCount = 0;
    bool canPlayPopupAnim = true;
    bool opened = false;  // the opening animation has ended since the popup was last set up
    int count = 0;

    static constexpr int kInitialBars = 12;

    static void Describe(Fields<WinPopupHandler>& f);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // --- opening -----------------------------------------------------------------------------
    void SetPopupFor(bool win);
    void ReSetPopup();
    void EnableNoThanks();

    // --- dish choice -------------------------------------------------------------------------
    void SideBtnClick(int codeIndex);
    void Calculate(bool onlyCalculate);
    bool CanShowFreeBtn(int dishUnlockingLevel) const;
    bool DueVariantLocked() const;

    // --- purchases and continue --------------------------------------------------------------
    void PurchaseDish(int id);
    void SetImpValues();
    void ContinueBtnPressed();
    void CloseBtnPressed();
    void ShiftScene();
    // The back key while this popup or one of its small popups is up: closes the top one
    // (the level-complete popup itself only goes through continue). True when it was ours.
    bool Back();

    // --- coins video -------------------------------------------------------------------------
    void RewardBtnPressed();
    void GiveTripleReward();

    // The bar showing variant k of the shown dish (k from 0); null past the list.
    UnlockDishBarConfig* BarAt(std::size_t k) const;

private:
    void SetRecipePanel();
    void DisableAllBars();
    void SetSHT();
    Node* NewBar();
    Routine HidePopup(float delay);
    Routine SetScrollWindow();
    Routine EnableContinue();
    RoutineRef scrollRoutine;
    bool closing = false;
};
