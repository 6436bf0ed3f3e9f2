// DishMachineConfig: one counter of the kitchen (donut, wrap, coffee, bakery, chiller, pizza).
// This is the core every counter shares: set-up for a dish line's dish (only the ingredients
// of unlocked variants are shown), the queue of ordered variants and the count of portions,
// the ingredient preview with its price, the slot items offered per portion, spawning the
// portion's dish from the counter's template, ticking finished ingredients, and the hand-off
// of a finished portion. The per-dish steps that build a portion work on the same fields.
//
// Life of a counter for one dish line: SetDishMachineVar(dish), AddOrderVarToQueue(variants)
// starts the first portion (preview, slot items, price); the player's steps spawn the dish and
// tick ingredients; SetCookedVar hands the dish over and starts the next portion, the next
// variant, or sets FinishedCookingVar, which the dish machines handler waits for.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Prefab.h"
#include "engine/core/Behaviour.h"
#include "game/core/DishCode.h"
#include "game/core/DishData.h"
#include "game/core/OrderMenu.h"
#include "game/presentation/SoundsNames.h"

class Animator;
class BottleHandler;
class Collider;
class DishVariantConfig;
class IngPreviewBar;
class TutorialManager;
template <class T>
class Fields;

class DishMachineConfig final : public Behaviour {
public:
    struct IngInfo {
        int id = 0;               // ingredient id
        bool isSlotItem = false;  // a draggable item put into one of the slots
        Handle<Node> myIngObj;    // the ingredient's object at the counter
        static void Describe(Fields<IngInfo>& f);
    };

    // --- authored --------------------------------------------------------------------------
    MachineName myName = MachineName::None;
    Prefab dishVarPrefab;  // the dish spawned for each portion; carries a DishVariantConfig
    Handle<Node> previewCanvas;
    Handle<Node> spawnPoint;
    Handle<Node> lateePos, amaricanoPos;          // coffee only: the two filling spots
    Handle<Node> placementPos;                    // where wrap and coffee dishes move on to
    std::vector<Handle<Animator>> dishAnimators;  // donut: 0 the funnel, 1 the plate
    bool showNonComboSlotItems = false;
    std::vector<Handle<IngPreviewBar>> ingPreBars;  // the preview rows, in display order
    std::vector<IngInfo> myIngredients;
    std::vector<Handle<Node>> slots;

    // --- the dish line ---------------------------------------------------------------------
    bool FinishedCookingVar = false;
    Handle<Node> spawnedObj;
    Handle<DishVariantConfig> spawnedDVC;
    std::vector<IngData> d_Ing;
    std::vector<VData> myVariant;
    std::deque<VarInfo> dishVarQ;
    std::vector<VarInfo> cookedVarData;
    VarInfo curCookingVar;
    std::vector<int> c_D_IngCombo;

    // --- step state of the current portion -------------------------------------------------
    bool isrotating = false, toppingSelected = false, isColorFilled = false, canfillGlass = false,
         canMoveToWrapPoint = false;
    int selectedIng = 0;
    int cofbtnID = 0;
    Handle<Node> moveToPos;
    std::vector<IngInfo> slotItems;
    std::vector<int> unlockVarIds;
    std::vector<int> unlockedIng;
    std::vector<int> appliedIng;
    Handle<Animator> bottleAnim;
    Handle<Collider> bottleCol;
    Handle<BottleHandler> bottleHolder;
    bool inprocess = false;

    // Portions started in the current dish line (read by the bot and tests).
    int portionsStarted = 0;
    // Ingredients refused since the game started: a piece, topping, bottle, glaze, coffee or
    // item the recipe does not take at that step (read by the bot and tests).
    int refusals = 0;

    static void Describe(Fields<DishMachineConfig>& f);
    void Awake() override;
    void Start() override;

    // The counter's own tutorial, on the same scene object; null when the content has none.
    TutorialManager* Tutorial() const;

    void DisableMacIng(bool canAdd);
    void ResetMachine();
    void SetDishMachineVar(DishCode cod);
    std::vector<int> UnlockIngList(const std::vector<int>& unlockedDishVar) const;
    void AddOrderVarToQueue(const std::vector<VarInfo>& vars);
    bool TickCompletedIng(int ingId);
    // Every row of these ingredients shows its tick, without counting a step: the steps that
    // finish by themselves (spot toppings, layered syrups) never tick their row.
    void ShowTicks(const std::vector<int>& ingIds);
    void SetCookedVar();
    // The one place a refused ingredient is reported: `what` is the thing the player used
    // (the piece, bottle, glaze or button), which falls or goes back by its own rules; this
    // only counts and logs it, and is where feedback to the player belongs.
    void Refused(Node* what, int ingId, std::string_view why);
    // The counter's object of an ingredient; null when it has none.
    Node* IngObject(int ingId) const;
    // Spawns the portion's dish; false when there is no template or the portion has its dish.
    bool SetDishVariant();

    // --- the per-dish steps, bound to the counter's objects in the content ------------------
    void PlaceBaseIngredient();
    void SelectDonutTopping();
    // The glaze with this id was tapped: only the recipe's own glaze is taken.
    void SelectGlaze(int glazeId);
    void ApplyTopping();  // per frame while the funnel is held
    void DonutToppingFLow(bool ison);
    void IngSelectAsVar(int ingId);
    void CoffeeBtn(int id);
    void CoffeeBtnUp();
    void FillGlass(Node* fillerAnim);  // per frame while a coffee button is held
    void WrapStoveTaped();
    void ApplyPizzaSouse();
    void TapOnBottle(Node* ingBottle);
    void SetCoffeeGlassPos(int posPoint);

private:
    // Content-callable forms: a scene object is named by its path from the counter.
    void FillGlassAt(std::string path);
    void TapOnBottleAt(std::string path);
    Node* CounterPart(const std::string& path);

    Routine DonutCompletionCheck(float delay);
    Routine WrapBakeWait();
    Routine SingleIngSelectDish(int id);
    Routine MoveSpawnedObjtoPos(float delay);
    Routine CheckCoffeeCupFill();
    Routine IsBottleReached();
    void Click(Sound s);
    void StopSfx();
    Animator* DishAnimator(std::size_t i) const;
    Animator* CurrentLookAnimator() const;

    // The last path looked up by a per-frame hold, so holding finds its object once.
    std::string heldPath;
    Handle<Node> heldNode;

    void SetCurCookingVar();
    const VData* GetMyOrderVData() const;
    void SetVariantPreview();
    void SetSlotItems();
};
