/*
 * Player taps and held buttons drive a counter through gates made of a few shared flags, the
 * dish's appliedIngCount and the current combo, and timed routines carry out the slow parts
 * between taps. Finished portions come together in SetCookedVar, which either prepares the same
 * variant again or takes the next one from the queue. Since a dish can leave during a wait,
 * routines look up their handles again after waiting. SetDishMachineVar has to run before
 * AddOrderVarToQueue, because the first portion is prepared inside that call from the variant and
 * ingredient records loaded there.
 */
#include "game/kitchen/DishMachineConfig.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/core/UtilClass.h"
#include "game/kitchen/BottleHandler.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/kitchen/DishVariantConfig.h"
#include "game/kitchen/IngPreviewBar.h"
#include "game/presentation/AudioController.h"
#include "game/presentation/CameraController.h"
#include "game/progression/TutorialManager.h"
#include "game/services/TrackAnalytics.h"
#include "game/serving/CollectionHandler.h"

void DishMachineConfig::IngInfo::Describe(Fields<IngInfo>& f) {
    f.Field("id", &IngInfo::id, Required)
        .Field("isSlotItem", &IngInfo::isSlotItem)
        .Field("myIngObj", &IngInfo::myIngObj, Required);
}

// The strings are the names content binds to, and three of them lead to a differently named
// method: "SelectDonutTopping" calls SelectGlaze, which checks the tapped id first, while
// "FillGlass" and "TapOnBottle" call the forms that take a path. Renaming a C++ method is harmless
// here, but changing a string breaks the content that uses it.
void DishMachineConfig::Describe(Fields<DishMachineConfig>& f) {
    f.Field("myName", &DishMachineConfig::myName, Required)
        .Field("dishVarPrefab", &DishMachineConfig::dishVarPrefab)
        .Field("previewCanvas", &DishMachineConfig::previewCanvas, Required)
        .Field("spawnPoint", &DishMachineConfig::spawnPoint, Required)
        .Field("lateePos", &DishMachineConfig::lateePos)
        .Field("amaricanoPos", &DishMachineConfig::amaricanoPos)
        .Field("placementPos", &DishMachineConfig::placementPos)
        .Field("dishAnimators", &DishMachineConfig::dishAnimators)
        .Field("showNonComboSlotItems", &DishMachineConfig::showNonComboSlotItems)
        .Field("ingPreBars", &DishMachineConfig::ingPreBars, Required)
        .Field("myIngredients", &DishMachineConfig::myIngredients)
        .Field("slots", &DishMachineConfig::slots)
        .Method("PlaceBaseIngredient", &DishMachineConfig::PlaceBaseIngredient)
        .Method("SelectDonutTopping", &DishMachineConfig::SelectGlaze)
        .Method("ApplyTopping", &DishMachineConfig::ApplyTopping)
        .Method("DonutToppingFLow", &DishMachineConfig::DonutToppingFLow)
        .Method("IngSelectAsVar", &DishMachineConfig::IngSelectAsVar)
        .Method("CoffeeBtn", &DishMachineConfig::CoffeeBtn)
        .Method("CoffeeBtnUp", &DishMachineConfig::CoffeeBtnUp)
        .Method("FillGlass", &DishMachineConfig::FillGlassAt)
        .Method("WrapStoveTaped", &DishMachineConfig::WrapStoveTaped)
        .Method("ApplyPizzaSouse", &DishMachineConfig::ApplyPizzaSouse)
        .Method("TapOnBottle", &DishMachineConfig::TapOnBottleAt)
        .Method("SetCoffeeGlassPos", &DishMachineConfig::SetCoffeeGlassPos);
}
CARHOP_REGISTER_COMPONENT(DishMachineConfig);

namespace {
bool Holds(const std::vector<int>& list, int id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}
// An unset or dead handle is skipped, so optional objects can be passed without a check.
void SetShown(const Handle<Node>& h, bool shown) {
    if (Node* n = h.Get()) n->SetActive(shown);
}
}  // namespace

void DishMachineConfig::Awake() {
    SetShown(previewCanvas, false);
}

// The slot item list is built once, here. Later calls to DisableMacIng pass false, so a new dish
// line hides the objects again without adding the same items a second time.
void DishMachineConfig::Start() {
    slotItems.clear();
    DisableMacIng(true);
}

TutorialManager* DishMachineConfig::Tutorial() const {
    return GetComponent<TutorialManager>();
}

void DishMachineConfig::DisableMacIng(bool canAdd) {
    for (const IngInfo& i : myIngredients) {
        SetShown(i.myIngObj, false);
        if (canAdd && i.isSlotItem) slotItems.push_back(i);
    }
}

// Clears what belongs to one portion. The dish handles are only let go, not destroyed, so a dish
// already sent to the collection counter is untouched. Clearing spawnedObj is what allows
// SetDishVariant to spawn again, and clearing appliedIng lets the same ingredients be ticked for
// the next portion.
void DishMachineConfig::ResetMachine() {
    inprocess = false;
    spawnedObj.Reset();
    spawnedDVC.Reset();
    isrotating = toppingSelected = isColorFilled = canfillGlass = canMoveToWrapPoint = false;
    SetShown(previewCanvas, false);
    appliedIng.clear();
}

// Everything is hidden and emptied first, so a dish without records, or a scene without a
// GameManager, ends with no ingredient shown instead of keeping those of the previous dish.
void DishMachineConfig::SetDishMachineVar(DishCode cod) {
    DisableMacIng(false);
    d_Ing.clear();
    myVariant.clear();
    unlockVarIds.clear();
    if (GameManager* gm = GameManager::instance) {
        if (const auto* ing = gm->GetDishIngredients(cod)) d_Ing = *ing;
        if (const auto* vars = gm->GetDishVariants(cod)) myVariant = *vars;
        unlockVarIds = gm->GetUnlockedVarIDs(cod);
    }
    // Needs myVariant already filled: the unlocked ids are turned into ingredients by looking up
    // each variant's combo there.
    unlockedIng = UnlockIngList(unlockVarIds);
    for (const IngInfo& i : myIngredients) SetShown(i.myIngObj, Holds(unlockedIng, i.id));
}

// Joins the combos of the unlocked variants without repeats, in the order first met. Unlocked
// variants with combos {1, 2} and {1, 3} give {1, 2, 3}.
std::vector<int> DishMachineConfig::UnlockIngList(const std::vector<int>& unlockedDishVar) const {
    Log::Error(fmt::format("unlockdish varints count:- {}", unlockedDishVar.size()));
    std::vector<int> result;
    for (int varId : unlockedDishVar) {
        const VData* v = nullptr;
        for (const VData& d : myVariant)
            if (d.id == varId) {
                v = &d;
                break;
            }
        if (!v) {
            // A saved purchase string can mark more variants than the dish has today.
            Log::Warning(fmt::format("{}: unlocked variant {} has no record; skipped",
                                     ToString(myName), varId));
            continue;
        }
        for (int id : v->ingCombo)
            if (!Holds(result, id)) result.push_back(id);
    }
    return result;
}

// Starts the first portion before it returns, so the counters are reset ahead of the last call:
// SetVariantPreview raises portionsStarted from 0 to 1. With an empty list there is no portion,
// and FinishedCookingVar is true again on return.
void DishMachineConfig::AddOrderVarToQueue(const std::vector<VarInfo>& vars) {
    FinishedCookingVar = false;
    dishVarQ.assign(vars.begin(), vars.end());
    cookedVarData.clear();
    curCookingVar = VarInfo{0, 0};
    portionsStarted = 0;
    SetCurCookingVar();
}

// The pointer refers into myVariant and is good only until SetDishMachineVar assigns that list
// again.
const VData* DishMachineConfig::GetMyOrderVData() const {
    for (const VData& v : myVariant)
        if (v.id == curCookingVar.varID) return &v;
    return nullptr;
}

// Takes one queue entry, which stands for a variant and its amount, not for a single portion. The
// repeats of that amount come from SetCookedVar calling SetVariantPreview directly.
void DishMachineConfig::SetCurCookingVar() {
    if (!dishVarQ.empty()) {
        curCookingVar = dishVarQ.front();
        dishVarQ.pop_front();
        const VData* v = GetMyOrderVData();
        if (v) {
            c_D_IngCombo = v->ingCombo;
        } else {
            // Refused at load for shipped content; a portion with no combo shows no preview.
            Log::Error(fmt::format("{}: ordered variant {} has no record", ToString(myName),
                                   curCookingVar.varID));
            c_D_IngCombo.clear();
        }
        SetVariantPreview();
        return;
    }
    FinishedCookingVar = true;
    SetShown(previewCanvas, false);
}

// Runs once per portion, not once per variant. ResetMachine comes first because it hides the
// preview canvas and clears the step flags; the canvas is shown again only when the rows are
// filled.
void DishMachineConfig::SetVariantPreview() {
    ResetMachine();
    SetSlotItems();
    // Row i shows combo entry i. With four rows and a combo of two, rows 0 and 1 are filled and
    // rows 2 and 3 are hidden.
    for (std::size_t i = 0; i < ingPreBars.size(); ++i) {
        IngPreviewBar* bar = ingPreBars[i].Get();
        if (i < c_D_IngCombo.size()) {
            const IngData* ing = nullptr;
            for (const IngData& d : d_Ing)
                if (d.id == c_D_IngCombo[i]) {
                    ing = &d;
                    break;
                }
            if (!ing) {
                Log::Error(fmt::format("{}: combo ingredient {} has no record", ToString(myName),
                                       c_D_IngCombo[i]));
                if (bar) bar->node()->SetActive(false);
                continue;
            }
            // The price is a shared running total to which each portion adds its ingredients. A
            // variant ordered twice with ingredients at 5 and 10 adds 30 in all, 15 at each
            // preview. An ingredient without a record adds nothing.
            DishMachinesHandler::price += ing->iPrice;
            if (bar) bar->SetIngBar(*ing);
        } else if (bar) {
            bar->node()->SetActive(false);
        }
    }
    SetShown(previewCanvas, true);
    ++portionsStarted;
}

void DishMachineConfig::SetSlotItems() {
    if (slotItems.empty()) return;
    // Shuffling the list itself changes which slot each item gets from one portion to the next,
    // since slots are handed out in list order.
    UtilClass::Shuffle(slotItems);
    std::size_t nextFree = 0;
    for (const IngInfo& item : slotItems) {
        Node* obj = item.myIngObj.Get();
        if (!obj) continue;
        // A slot item must be unlocked, and on this recipe too unless the counter is set to show
        // the others as distractions.
        const bool offered =
            Holds(unlockedIng, item.id) && (Holds(c_D_IngCombo, item.id) || showNonComboSlotItems);
        if (!offered) {
            obj->SetActive(false);
            continue;
        }
        // nextFree moves on only when an item is really placed, so hidden items leave no gaps. If
        // the shuffled items are A, B and C and A is not offered, B goes to slot 0 and C to slot
        // 1.
        Node* slot = nextFree < slots.size() ? slots[nextFree].Get() : nullptr;
        if (!slot) {
            // Refused at load for shipped content: never more offers than slots.
            Log::Error(fmt::format("{}: no slot {} for slot item {}", ToString(myName), nextFree,
                                   item.id));
            obj->SetActive(false);
            continue;
        }
        obj->SetParent(slot, false);
        ++nextFree;
        obj->SetActive(true);
    }
}

// The return value tells callers whether a new dish appeared. A second tap on the base finds
// spawnedObj set and gets false, so its step is not run twice. A template without a
// DishVariantConfig still gives true, which is why later steps test spawnedDVC separately.
bool DishMachineConfig::SetDishVariant() {
    if (!dishVarPrefab.IsSet()) {
        Log::Error("Please assign the prefab referance to Dish var Prefab");
        return false;
    }
    if (spawnedObj) return false;
    Node* dish = Instantiate(dishVarPrefab, spawnPoint.Get());
    if (!dish) return false;
    spawnedObj = dish;
    DishVariantConfig* dvc = dish->GetComponent<DishVariantConfig>();
    spawnedDVC = dvc;
    if (dvc)
        dvc->myOrderCombo = c_D_IngCombo;
    else
        Log::Error(fmt::format("{}: the dish template has no DishVariantConfig", ToString(myName)));
    return true;
}

// Gives true only when a preview row was newly ticked. The ingredient is recorded in appliedIng
// before its row is searched, so a second call gives false even if the first found no row.
// IngSelectAsVar relies on this to start one dish for each ingredient tapped.
bool DishMachineConfig::TickCompletedIng(int ingId) {
    // Not of this recipe: a hidden row may still hold it from an earlier portion.
    if (!Holds(c_D_IngCombo, ingId)) return false;
    if (Holds(appliedIng, ingId)) return false;
    appliedIng.push_back(ingId);
    for (const auto& h : ingPreBars) {
        IngPreviewBar* bar = h.Get();
        if (!bar || bar->myIngData.id != ingId) continue;
        SetShown(bar->completionImg, true);
        return true;
    }
    return false;
}

void DishMachineConfig::Refused(Node* what, int ingId, std::string_view why) {
    ++refusals;
    Log::Info(fmt::format("{}: ingredient {} refused ({}){}", ToString(myName), ingId, why,
                          what ? fmt::format(": {}", what->name) : std::string()));
}

Node* DishMachineConfig::IngObject(int ingId) const {
    for (const IngInfo& i : myIngredients)
        if (i.id == ingId) return i.myIngObj.Get();
    return nullptr;
}

void DishMachineConfig::ShowTicks(const std::vector<int>& ingIds) {
    for (const auto& h : ingPreBars)
        if (IngPreviewBar* bar = h.Get(); bar && Holds(ingIds, bar->myIngData.id))
            SetShown(bar->completionImg, true);
}

// Counts a finished portion and picks what comes next. For an amount of 3, the first call adds an
// entry with 1 and prepares another portion, the second raises it to 2 and prepares the last, and
// the third raises it to 3 and moves to the next variant.
void DishMachineConfig::SetCookedVar() {
    // The finished dish flies to the collection counter, which owns it from here on; the
    // counter only lets go of it. A scene without one (a lone counter in a test) has nowhere
    // to send it, so it goes.
    if (Node* dish = spawnedObj.Get()) {
        if (CollectionHandler* area = CollectionHandler::Instance()) {
            area->SendToCollectionPoint(dish, myName);
        } else {
            Log::Warning(fmt::format("{}: no collection counter; the finished dish is removed",
                                     ToString(myName)));
            dish->SetActive(false);
            Destroy(dish);
        }
    }
    // These are cleared here as well as in ResetMachine, because the last variant of a line does
    // not reach ResetMachine: SetCurCookingVar then only sets the finished flag. Steps and
    // routines still running must find no dish at that point.
    spawnedObj.Reset();
    spawnedDVC.Reset();
    if (myName == MachineName::DonutCounter && dishAnimators.size() > 1)
        if (Animator* plate = dishAnimators[1].Get()) plate->Play("MovePlateBack");
    for (VarInfo& done : cookedVarData) {
        if (done.varID != curCookingVar.varID) continue;
        if (done.amount < curCookingVar.amount) {
            const int before = done.amount;
            ++done.amount;
            Log::Error("Add the amount into the existing cooked dish variant.");
            if (before + 1 < curCookingVar.amount) {
                SetVariantPreview();
                return;
            }
        } else {
            Log::Error("we have completed those dishes alreaady stop making more we dont need it.");
        }
        SetCurCookingVar();
        return;
    }
    // Reached only when this variant has no entry yet, so the portion just finished is its first.
    Log::Error("Add the prepared dish to the cooking dishe variants list.");
    cookedVarData.push_back(VarInfo{curCookingVar.varID, 1});
    if (curCookingVar.amount > 1) {
        SetVariantPreview();
        return;
    }
    SetCurCookingVar();
}

// --- the per-dish steps ------------------------------------------------------------------------

namespace {
// True only while a tutorial runs, in exactly this phase, and with its id in the list. Steps use
// it to let the tutorial advance when the player does what the phase waits for.
bool TutAt(std::initializer_list<int> ids, int phase) {
    if (!TutorialManager::isTutRunning || TutorialManager::tutPhaseIndex != phase) return false;
    for (int id : ids)
        if (TutorialManager::tutId == id) return true;
    return false;
}
}  // namespace

void DishMachineConfig::Click(Sound s) {
    if (AudioController* a = AudioController::Instance) a->PlaySfxSound(s, node());
}

void DishMachineConfig::StopSfx() {
    if (AudioController* a = AudioController::Instance) a->StopPlaySfx(node());
}

Animator* DishMachineConfig::DishAnimator(std::size_t i) const {
    return i < dishAnimators.size() ? dishAnimators[i].Get() : nullptr;
}

// An empty path or "." means the counter's own object, and other paths are searched from there.
Node* DishMachineConfig::CounterPart(const std::string& path) {
    if (path.empty() || path == ".") return node();
    return node()->Find(path);
}

// The spawn comes first and acts as the guard: if the portion already has a dish, no sound is
// played and nothing is counted. Donut, coffee and pizza bases are counted at the end of this
// method, but a wrap is counted only when it arrives at its spot.
void DishMachineConfig::PlaceBaseIngredient() {
    if (!SetDishVariant()) return;
    Click(Sound::ItemClick);
    if (TutorialManager::isTutRunning) {
        const int id = TutorialManager::tutId, phase = TutorialManager::tutPhaseIndex;
        Log::Error(fmt::format("Tut id is {0} and phase id is: {1} ", id, phase));
        if (TrackAnalytics* a = TrackAnalytics::Instance)
            a->VextaAnalyticsProgressionFunnel3("Curent_Tutorial = ", id,
                                                " , Phase_Number =", phase);
        if (TutAt({1, 3, 9}, 2) || TutAt({2, 5, 7, 8}, 1))
            TutorialManager::showNext = true;
        else
            return;  // the dish stays, without its base step
    }
    // A wrap may not be moved until WrapBakeWait sets canMoveToWrapPoint, so this branch leaves
    // before the flag is set below.
    if (myName == MachineName::WrapCounter) {
        StartRoutine(WrapBakeWait());
        return;
    }
    if (myName == MachineName::DonutCounter) {
        if (Animator* plate = DishAnimator(1)) plate->Play("DonutPop");
        // Serves a donut whose recipe ends with the base. The routine checks readiness after one
        // second, by which time the count below has been raised; for longer recipes the check
        // finds the dish not ready and ends.
        StartRoutine(DonutCompletionCheck(1.0f));
    }
    canMoveToWrapPoint = true;
    TickCompletedIng(1);
    if (DishVariantConfig* d = spawnedDVC.Get()) ++d->appliedIngCount;
}

// Started after the base and again after the glaze, so several may overlap. After the half second
// for the plate, d is only compared, not used, because the dish may be gone by then.
Routine DishMachineConfig::DonutCompletionCheck(float delay) {
    co_await Wait(delay);
    const DishVariantConfig* d = spawnedDVC.Get();
    if (!d || !d->IsDishReady()) co_return;
    if (Animator* plate = DishAnimator(1)) plate->Play(SharedPref::MovePlateToCenter);
    co_await Wait(0.5f);
    // Another step may have served this dish in the meantime; serve only the one checked.
    if (spawnedDVC.Get() != d) co_return;
    SetCookedVar();
}

// Entry 1 of the combo is the glaze, entry 0 the base. A wrong glaze is reported only when one
// could be applied now; taps before the base or after a choice are ignored without counting as
// refusals. A recipe of one ingredient has no glaze to compare and passes on.
void DishMachineConfig::SelectGlaze(int glazeId) {
    const DishVariantConfig* d = spawnedDVC.Get();
    if (isrotating || toppingSelected || isColorFilled || !d || d->appliedIngCount < 1) return;
    if (c_D_IngCombo.size() >= 2 && glazeId != c_D_IngCombo[1]) {
        Refused(IngObject(glazeId), glazeId, "another glaze is on the order");
        return;
    }
    SelectDonutTopping();
}

void DishMachineConfig::SelectDonutTopping() {
    if (isrotating || toppingSelected || isColorFilled || !spawnedObj) return;
    // The glaze goes on the donut, not onto an empty plate whose base step is not taken.
    if (const DishVariantConfig* base = spawnedDVC.Get(); base && base->appliedIngCount < 1) return;
    // Set before the recipe is examined, so when the recipe has no glaze the message is logged
    // once and further taps stop at the first check until ResetMachine.
    isrotating = true;
    if (c_D_IngCombo.size() < 2) {
        Log::Error("No Topping is needed since the dish order doesnt require the topping");
        return;
    }
    DishVariantConfig* d = spawnedDVC.Get();
    if (!d || d->myOrderCombo.size() < 2) return;
    selectedIng = d->myOrderCombo[1];
    if (Animator* funnel = DishAnimator(0)) {
        funnel->SetEnabled(true);
        char state[24];
        // At most 23 characters are written, and out.size is the full length wanted, which may be
        // larger when text is cut. Here it cannot be: "RotateTo" takes 8 and a 32-bit int at most
        // 11, so 19 fit. The view carries its length, so no terminator is needed.
        const auto out = fmt::format_to_n(state, sizeof state - 1, "RotateTo{}", selectedIng);
        funnel->Play(std::string_view(state, out.size));
    }
    // Ingredient ids start at 1 and layers at 0, so glaze 2 selects layer 1.
    d->SetPrefabinLayer(selectedIng - 1, true);
    toppingSelected = true;
}

// Called on each held frame. FillOuColor gives false until the glaze is complete; the frame in
// which it gives true runs the finishing steps once, because isColorFilled then stops later frames
// at the first line.
void DishMachineConfig::ApplyTopping() {
    if (!toppingSelected || isColorFilled) return;
    DishVariantConfig* d = spawnedDVC.Get();
    if (!d) return;
    Click(Sound::DonutFunalDrop);
    if (!d->FillOuColor()) {
        // Every held frame asks for the turn; entering it afresh each frame would hold it still.
        if (Animator* plate = DishAnimator(1); plate && !plate->IsInState(SharedPref::RotatePlate))
            plate->Play(SharedPref::RotatePlate);
    } else {
        if (TutAt({3, 9}, 3)) TutorialManager::showNext = true;
        isColorFilled = true;
        TickCompletedIng(selectedIng);
        if (Animator* funnel = DishAnimator(0)) funnel->SetTrigger(SharedPref::resetFunal);
        if (Animator* plate = DishAnimator(1)) plate->Play(SharedPref::MovePlateToCenter);
        d->IncreaseCurLayer();
        StartRoutine(DonutCompletionCheck(1.0f));
        // The spots come up only for a recipe that lays its topping there next: on a
        // glaze-only or a bottle-topped donut they would take pieces the recipe never asked
        // for. On the dish, not the counter: the wait for its spots dies with the dish.
        if (d->WantsSpotTopping()) {
            SetShown(d->slotIngDetector, true);
            d->StartRoutine(d->CheckPTApply());
        }
    }
    // Keeps the funnel flowing during the fill and, in the finishing frame, turns the flow and its
    // sound off.
    DonutToppingFLow(!isColorFilled);
}

void DishMachineConfig::DonutToppingFLow(bool ison) {
    if (!ison) StopSfx();
    if (Animator* funnel = DishAnimator(0)) funnel->SetBool(SharedPref::flowon, ison);
}

// A tap has three results: an ingredient on the order with an unticked row starts a dish, one
// already taken is ignored quietly, and one not on the order is refused.
void DishMachineConfig::IngSelectAsVar(int ingId) {
    Click(Sound::ItemClick);
    if (TickCompletedIng(ingId)) {
        StartRoutine(SingleIngSelectDish(ingId));
        return;
    }
    if (!Holds(c_D_IngCombo, ingId)) Refused(IngObject(ingId), ingId, "not on the order");
}

Animator* DishMachineConfig::CurrentLookAnimator() const {
    CameraController* cc = CameraController::instance;
    const VirtualCamera* v = cc ? cc->curCinCam.myCam.Get() : nullptr;
    return v ? v->GetComponent<Animator>() : nullptr;
}

// Serves a dish made of a single ingredient with no further taps: the camera look for half a
// second, then the spawn and one second of open tray, then the hand-off.
Routine DishMachineConfig::SingleIngSelectDish(int id) {
    co_await EndOfFrame();
    if (TutAt({4, 6}, 1)) TutorialManager::showNext = true;
    const std::string_view look = myName == MachineName::BakeryCounter ? SharedPref::BakLook
                                  : myName == MachineName::Chiller     ? SharedPref::ChilLook
                                                                       : std::string_view();
    // Held for the whole routine, since the current camera can change during the waits and the
    // look flag must be cleared on the same animator that got it.
    Handle<Animator> cam = CurrentLookAnimator();
    if (!look.empty())
        if (Animator* a = cam.Get()) a->SetBool(look, true);
    co_await Wait(0.5f);
    if (!SetDishVariant()) co_return;
    if (Node* dish = spawnedObj.Get()) {
        dish->SetLocalPosition(glm::vec3(0.0f));
        // The id picks a part counted from 1, so id 3 shows entry 2. An id outside the list shows
        // no part, and the dish is still served.
        if (DishVariantConfig* d = spawnedDVC.Get())
            if (id >= 1 && id <= static_cast<int>(d->ingrediantsPrefabs.size()))
                SetShown(d->ingrediantsPrefabs[static_cast<std::size_t>(id - 1)], true);
    }
    Handle<Animator> tray = node()->GetComponentInChildren<Animator>(true);
    if (Animator* t = tray.Get()) t->SetBool(SharedPref::OpenTray, true);
    co_await Wait(1.0f);
    if (Animator* t = tray.Get()) t->SetBool(SharedPref::OpenTray, false);
    SetCookedVar();
    if (!look.empty())
        if (Animator* a = cam.Get()) a->SetBool(look, false);
}

// Point 3 lets the cup fill where it stands. 2 and 11 choose a filling spot. Other values make the
// dish its own target: the distance is zero, so the move ends at once and, at the coffee counter,
// filling is opened.
void DishMachineConfig::SetCoffeeGlassPos(int posPoint) {
    if (posPoint == 3) {
        canfillGlass = true;
        return;
    }
    if (posPoint == 2)
        moveToPos = amaricanoPos;
    else if (posPoint == 11)
        moveToPos = lateePos;
    else
        moveToPos = spawnedObj;
    StartRoutine(MoveSpawnedObjtoPos(0.01f));
}

// Moves the dish at 4 units per second. With a frame of 0.02 s a step is 0.08, so a distance of 1
// takes 12 full steps and a thirteenth that lands exactly on the target. Target and dish are read
// afresh each frame, so a moving spot is followed.
Routine DishMachineConfig::MoveSpawnedObjtoPos(float delay) {
    co_await Wait(delay);
    int frames = 0;
    while (true) {
        Node* dish = spawnedObj.Get();
        const Node* target = moveToPos.Get();
        if (!dish || !target) co_return;  // the portion ended or the spot is gone
        const glm::vec3 to = target->position();
        const glm::vec3 d = to - dish->position();
        // Squared distance: 1e-10 means within 0.00001 units. It also keeps the division by len
        // below away from zero.
        if (glm::dot(d, d) < 1e-10f) break;
        ++frames;
        const float len = glm::length(d), stepLen = 4.0f * Time::deltaTime;
        dish->SetPosition(stepLen >= len ? to : dish->position() + d * (stepLen / len));
        co_await EndOfFrame();
        // Ends a move that makes no progress, for example while deltaTime stays 0, by putting the
        // dish on the target; the arrival steps below still run.
        if (frames > 1000) {
            Log::Error("Unfortunatly it never reached the point of standing");
            if (Node* again = spawnedObj.Get())
                if (const Node* t = moveToPos.Get()) again->SetPosition(t->position());
            break;
        }
    }
    if (myName == MachineName::WrapCounter) {
        DishVariantConfig* d = spawnedDVC.Get();
        if (Animator* a = d ? d->myAnimator.Get() : nullptr) a->Play(SharedPref::MakeWrapBig);
        TickCompletedIng(1);
        if (d) ++d->appliedIngCount;
    } else if (myName == MachineName::CoffeeCounter) {
        // A filled cup also passes here on reaching placementPos, which opens the flag again.
        // FillGlass still does nothing then, because it requires appliedIngCount to be exactly 1
        // and the fill has already raised it.
        if (!canfillGlass) canfillGlass = true;
    }
}

// Runs once per press and so is the place to count a wrong coffee. FillGlass meets the same wrong
// id on each held frame and just returns, so one long press counts as one refusal.
void DishMachineConfig::CoffeeBtn(int id) {
    Click(Sound::ItemClick);
    cofbtnID = id;
    const DishVariantConfig* d = spawnedDVC.Get();
    if (canfillGlass && d && d->appliedIngCount == 1 && c_D_IngCombo.size() >= 2 &&
        id != c_D_IngCombo[1])
        Refused(IngObject(id), id, "another coffee is on the order");
}

void DishMachineConfig::CoffeeBtnUp() {
    StopSfx();
    // The stream stops with the finger, not only once the cup is full.
    if (Node* stream = heldNode.Get()) stream->SetActive(false);
}

// The object is searched again when the path changes or the remembered one is gone. Without a
// stream object the cup still fills, only with no stream shown.
void DishMachineConfig::FillGlassAt(std::string path) {
    if (path != heldPath || !heldNode) {
        heldPath = path;
        heldNode = CounterPart(path);
        if (!heldNode)
            Log::Error(fmt::format("{}: no pouring stream '{}'", ToString(myName), path));
    }
    FillGlass(heldNode.Get());
}

// Each held frame adds to the cup until FillCupGlass gives true. The count must be exactly 1,
// meaning the base is placed and no coffee is in yet, and the pressed button must match combo
// entry 1.
void DishMachineConfig::FillGlass(Node* fillerAnim) {
    DishVariantConfig* d = spawnedDVC.Get();
    if (!canfillGlass || !d || d->appliedIngCount != 1 || c_D_IngCombo.size() < 2 ||
        cofbtnID != c_D_IngCombo[1])
        return;
    if (!d->FillCupGlass(cofbtnID)) {
        Click(Sound::CoffeePouring);
        if (fillerAnim) fillerAnim->SetActive(true);
        return;
    }
    // Cleared at once because the count rises only later, in CheckCoffeeCupFill after the end of
    // the frame. Without this, another held call in between could start that routine twice.
    canfillGlass = false;
    if (fillerAnim) fillerAnim->SetActive(false);
    StartRoutine(CheckCoffeeCupFill());
}

// Counts the coffee, then splits: a ready cup gets its lid and is served after 0.85 s, while one
// that still needs cream or syrup moves to placementPos for the bottles.
Routine DishMachineConfig::CheckCoffeeCupFill() {
    co_await EndOfFrame();
    Handle<DishVariantConfig> dish = spawnedDVC;
    DishVariantConfig* d = dish.Get();
    if (!d) co_return;
    StopSfx();
    if (c_D_IngCombo.size() > 1) TickCompletedIng(c_D_IngCombo[1]);
    if (!d->ingrediantsPrefabs.empty()) SetShown(d->ingrediantsPrefabs[0], true);
    ++d->appliedIngCount;
    if (TutAt({2, 7}, 2)) TutorialManager::showNext = true;
    if (d->IsDishReady()) {
        if (d->ingrediantsPrefabs.size() > 4) SetShown(d->ingrediantsPrefabs[4], true);
        Handle<Animator> lid;
        // Takes the first animator found among the dish's children, in order, and stops there.
        for (std::size_t i = 0; i < d->node()->childCount() && !lid; ++i)
            lid = d->node()->GetChild(i)->GetComponentInChildren<Animator>(true);
        if (Animator* a = lid.Get()) a->SetEnabled(true);
        co_await Wait(0.35f);
        if (Animator* a = lid.Get()) Destroy(a);
        co_await Wait(0.5f);
        // Two dead handles would both give null and compare equal, so the dish itself is tested
        // too. Only the cup that was filled is served, not a later portion's.
        if (spawnedDVC.Get() == dish.Get() && dish) SetCookedVar();
        co_return;
    }
    moveToPos = placementPos;
    if (Collider* box = d->node()->GetComponent<Collider>()) box->SetEnabled(true);
    StartRoutine(MoveSpawnedObjtoPos(0.5f));
}

void DishMachineConfig::WrapStoveTaped() {
    if (!spawnedObj || !canMoveToWrapPoint || !placementPos) return;
    Click(Sound::ItemClick);
    if (TutAt({5}, 3)) TutorialManager::showNext = true;
    // Cleared before the move starts, so a second tap cannot start a second move or count the wrap
    // twice.
    canMoveToWrapPoint = false;
    moveToPos = placementPos;
    StartRoutine(MoveSpawnedObjtoPos(0.01f));
}

Routine DishMachineConfig::WrapBakeWait() {
    co_await Wait(1.5f);
    canMoveToWrapPoint = true;
    if (TutAt({5}, 2)) TutorialManager::showNext = true;
}

void DishMachineConfig::ApplyPizzaSouse() {
    DishVariantConfig* d = spawnedDVC.Get();
    // At the pizza counter canMoveToWrapPoint means that the base lies ready and has no sauce yet.
    // PlaceBaseIngredient sets it and this step clears it, so sauce is applied once per portion.
    if (!spawnedObj || !canMoveToWrapPoint) return;
    Click(Sound::ItemClick);
    if (TutAt({8}, 2)) TutorialManager::showNext = true;
    canMoveToWrapPoint = false;
    if (Animator* a = d ? d->myAnimator.Get() : nullptr) a->Play(SharedPref::ApplySos);
    TickCompletedIng(2);
    if (d) ++d->appliedIngCount;
}

void DishMachineConfig::TapOnBottleAt(std::string path) {
    Node* bottle = CounterPart(path);
    if (!bottle) {
        Log::Error(fmt::format("{}: no bottle '{}'", ToString(myName), path));
        return;
    }
    TapOnBottle(bottle);
}

void DishMachineConfig::TapOnBottle(Node* ingBottle) {
    DishVariantConfig* d = spawnedDVC.Get();
    if (!spawnedObj || !d || inprocess || !ingBottle) return;
    BottleHandler* b = ingBottle->GetComponent<BottleHandler>();
    if (!b) return;
    // A bottle pours only at its own step: after the base and the cup's fill or the glaze,
    // and in the recipe's order.
    if (d->appliedIngCount <= 1 || d->NextWanted() != b->ingId) {
        Refused(ingBottle, b->ingId, "not the recipe's next step");
        return;
    }
    // The bottle's trip ends over the cup's dressing spot; a cup still on its way there
    // would be poured beside.
    if (myName == MachineName::CoffeeCounter)
        if (const Node* spot = placementPos.Get()) {
            const glm::vec3 gap = spawnedObj->position() - spot->position();
            // Squared distance again: 1e-6 allows a gap of 0.001 units. MoveSpawnedObjtoPos stops
            // within 0.00001, so a cup that has arrived passes.
            if (glm::dot(gap, gap) > 1e-6f) {
                Refused(ingBottle, b->ingId, "the cup is not in place yet");
                return;
            }
        }
    bottleHolder = b;
    Animator* anim = ingBottle->GetComponentInChildren<Animator>(true);
    bottleAnim = anim;
    bottleCol = ingBottle->GetComponent<Collider>();
    // Left before inprocess is set: without an animation nothing would report the pour point, and
    // the counter would wait with its bottles locked.
    if (!anim) return;
    inprocess = true;
    // The pour point is the animation's to report on this trip; a flag left from the last
    // trip would pour before the bottle is over the dish.
    b->canApplyIng = false;
    if (Collider* c = bottleCol.Get()) c->SetEnabled(false);
    anim->Play(SharedPref::MoveToDish);
    StartRoutine(IsBottleReached());
}

// Follows one bottle from its trip to the dish until it is back. The waits read local handles,
// which live as long as the routine, and they also end when the bottle or dish is gone, so a
// removed object does not leave the routine waiting forever.
Routine DishMachineConfig::IsBottleReached() {
    Log::Error("Start Bottle Corrutine");
    Handle<BottleHandler> holder = bottleHolder;
    co_await WaitUntil([&holder] {
        const BottleHandler* b = holder.Get();
        return !b || b->canApplyIng;
    });
    BottleHandler* b = holder.Get();
    DishVariantConfig* d = spawnedDVC.Get();
    if (!b || !d) co_return;
    Handle<DishVariantConfig> dish = d;
    const int id = b->ingId;
    if (id == 4 && myName == MachineName::CoffeeCounter) {
        b->node()->SetActive(false);
        d->StartRoutine(d->PlayWipeCreamFill());
        // Base and coffee make 2, so a count of 3 means the cream is on. The bottle stays hidden
        // until then.
        co_await WaitUntil([&dish] {
            const DishVariantConfig* v = dish.Get();
            return !v || v->appliedIngCount >= 3;
        });
        if (BottleHandler* back = holder.Get()) back->node()->SetActive(true);
        if (Collider* c = bottleCol.Get()) c->SetEnabled(true);
        if (Animator* a = bottleAnim.Get()) a->Play(SharedPref::MoveBack);
        co_await Wait(0.5f);
        inprocess = false;
    } else if (id >= 5 && id <= 11) {
        d->EnableLayeredTopping();
        if (Animator* a = bottleAnim.Get()) a->Play(SharedPref::ShakeBottle);
        // A syrup is the third step on a donut, after base and glaze, and the fourth on a coffee,
        // after base, coffee and cream.
        const int target = myName == MachineName::DonutCounter ? 3 : 4;
        co_await WaitUntil([&dish, target] {
            const DishVariantConfig* v = dish.Get();
            return !v || v->appliedIngCount >= target;
        });
        if (Collider* c = bottleCol.Get()) c->SetEnabled(true);
        if (Animator* a = bottleAnim.Get()) a->Play(SharedPref::MoveBack);
        if (TutAt({7}, 4)) TutorialManager::showNext = true;
        // Further bottle taps are ignored for this half second while the bottle goes back.
        co_await Wait(0.5f);
        inprocess = false;
    }
}
