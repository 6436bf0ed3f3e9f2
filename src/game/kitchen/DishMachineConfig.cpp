#include "game/kitchen/DishMachineConfig.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/core/GameManager.h"
#include "game/core/UtilClass.h"
#include "game/kitchen/BottleHandler.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/kitchen/DishVariantConfig.h"
#include "game/kitchen/IngPreviewBar.h"
#include "game/progression/TutorialManager.h"

void DishMachineConfig::IngInfo::Describe(Fields<IngInfo>& f) {
    f.Field("id", &IngInfo::id, Required)
        .Field("isSlotItem", &IngInfo::isSlotItem)
        .Field("myIngObj", &IngInfo::myIngObj, Required);
}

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
        .Field("slots", &DishMachineConfig::slots);
}
CARHOP_REGISTER_COMPONENT(DishMachineConfig);

namespace {
bool Holds(const std::vector<int>& list, int id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}
void SetShown(const Handle<Node>& h, bool shown) {
    if (Node* n = h.Get()) n->SetActive(shown);
}
}  // namespace

void DishMachineConfig::Awake() {
    SetShown(previewCanvas, false);
}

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

void DishMachineConfig::ResetMachine() {
    inprocess = false;
    spawnedObj.Reset();
    spawnedDVC.Reset();
    isrotating = toppingSelected = isColorFilled = canfillGlass = canMoveToWrapPoint = false;
    SetShown(previewCanvas, false);
    appliedIng.clear();
}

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
    unlockedIng = UnlockIngList(unlockVarIds);
    for (const IngInfo& i : myIngredients) SetShown(i.myIngObj, Holds(unlockedIng, i.id));
}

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

void DishMachineConfig::AddOrderVarToQueue(const std::vector<VarInfo>& vars) {
    FinishedCookingVar = false;
    dishVarQ.assign(vars.begin(), vars.end());
    cookedVarData.clear();
    curCookingVar = VarInfo{0, 0};
    portionsStarted = 0;
    SetCurCookingVar();
}

const VData* DishMachineConfig::GetMyOrderVData() const {
    for (const VData& v : myVariant)
        if (v.id == curCookingVar.varID) return &v;
    return nullptr;
}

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

void DishMachineConfig::SetVariantPreview() {
    ResetMachine();
    SetSlotItems();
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
    UtilClass::Shuffle(slotItems);
    std::size_t nextFree = 0;
    for (const IngInfo& item : slotItems) {
        Node* obj = item.myIngObj.Get();
        if (!obj) continue;
        const bool offered =
            Holds(unlockedIng, item.id) && (Holds(c_D_IngCombo, item.id) || showNonComboSlotItems);
        if (!offered) {
            obj->SetActive(false);
            continue;
        }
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

bool DishMachineConfig::TickCompletedIng(int ingId) {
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

void DishMachineConfig::SetCookedVar() {
    // The collection area takes finished dishes once it is in; until then the dish leaves
    // the counter by being hidden and destroyed.
    if (Node* dish = spawnedObj.Get()) {
        dish->SetActive(false);
        Destroy(dish);
    }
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
    Log::Error("Add the prepared dish to the cooking dishe variants list.");
    cookedVarData.push_back(VarInfo{curCookingVar.varID, 1});
    if (curCookingVar.amount > 1) {
        SetVariantPreview();
        return;
    }
    SetCurCookingVar();
}
