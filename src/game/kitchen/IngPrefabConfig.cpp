#include "game/kitchen/IngPrefabConfig.h"

#include <fmt/format.h>

#include "engine/anim/Timeline.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/SharedPref.h"
#include "game/kitchen/CheckPointTopping.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/kitchen/DishVariantConfig.h"
#include "game/kitchen/LookDown.h"
#include "game/kitchen/MoveObjTo.h"
#include "game/kitchen/SlotIngConfig.h"

void IngPrefabConfig::Describe(Fields<IngPrefabConfig>& f) {
    f.Field("machineName", &IngPrefabConfig::machineName, Required)
        .Field("ingId", &IngPrefabConfig::ingId, Required)
        .Field("liftableRb", &IngPrefabConfig::liftableRb)
        .Field("liftableItem", &IngPrefabConfig::liftableItem, Required)
        .Field("dropingCircle", &IngPrefabConfig::dropingCircle)
        .Field("liftAmount", &IngPrefabConfig::liftAmount)
        .Field("liftingSpeed", &IngPrefabConfig::liftingSpeed)
        .Field("offsetLift", &IngPrefabConfig::offsetLift)
        .Field("offsetCircle", &IngPrefabConfig::offsetCircle)
        .Field("poolLimit", &IngPrefabConfig::poolLimit)
        .Field("pool", &IngPrefabConfig::pool)
        .Field("dropingObjPref", &IngPrefabConfig::dropingObjPref)
        .Field("objDropPoint", &IngPrefabConfig::objDropPoint)
        .Field("dropTime", &IngPrefabConfig::dropTime)
        .Method("ILeft", &IngPrefabConfig::ILeft);
}
CARHOP_REGISTER_COMPONENT(IngPrefabConfig);

// --- lifecycle -------------------------------------------------------------------------------

void IngPrefabConfig::Start() {
    isholding = false;
    if (Node* c = dropingCircle.Get()) c->SetActive(false);
    if (!dropingObjPref.IsSet()) return;
    dropingItems.clear();
    dropingItems.reserve(static_cast<std::size_t>(std::max(0, poolLimit)));
    for (int i = 0; i < poolLimit; ++i) {
        Node* drop = Instantiate(dropingObjPref, pool.Get());
        // A failed copy ends the loop, so the pool can be shorter than poolLimit; DropFall
        // therefore takes its index modulo the real size.
        if (!drop) break;
        // Copies carry the platform's clone mark; the dish knows its chocolate drops by it.
        drop->name += "(Clone)";
        dropingItems.emplace_back(drop->GetComponent<MoveObjTo>());
    }
}

void IngPrefabConfig::Update() {
    const Rigidbody* rb = liftableRb.Get();
    if ((rb && rb->useGravity) || !isholding) return;
    const Node* item = liftableItem.Get();
    RaycastHit hit;
    if (!item || !LookDown(item->position(), hit) || !hit.collider) {
        StopTheDropPlay();
        return;
    }
    Node* below = hit.collider->node();
    if (!isbottle) {
        if (auto* spot = below->GetComponent<CheckPointTopping>()) {
            // A spot takes only the topping its donut's recipe lays there; another one rides
            // on in the finger and falls when let go.
            DishVariantConfig* owner = spot->node()->GetComponentInParent<DishVariantConfig>();
            if (owner && owner->NextWanted() != ingId) {
                refusedOver = owner;
                return;
            }
            cpt = spot;
            if (!spot->isToppingApplied) spot->DropThisToping(ingId);
        }
        return;
    }
    if (DropFall()) return;
    DishVariantConfig* dish = below->GetComponent<DishVariantConfig>();
    if (!dish) {
        StopTheDropPlay();
        return;
    }
    dvc = dish;
    const int n = count++;
    if (n != 0) return;
    if (machineName == MachineName::CoffeeCounter && ingId >= 5 && ingId <= 10) {
        const bool wanted = dish->myOrderCombo.size() > 3 && dish->myOrderCombo[3] == ingId;
        SetAllowSyrup(dish->appliedIngCount == 3 && wanted);
    } else if (machineName == MachineName::DonutCounter && ingId == 8) {
        // The drizzle goes on a glazed donut whose recipe has it, and on no other.
        if (dish->appliedIngCount != 2 || dish->NextWanted() != ingId) {
            SetAllowSyrup(false);
            refusedOver = dish;
            return;
        }
        dvcPlaydir = dish->node()->GetComponent<Timeline>();
        if (Timeline* clip = dvcPlaydir.Get()) clip->Play();
        SetAllowSyrup(true);
        if (Node* first = node()->GetChild(0)) first->SetActive(false);
    }
}

// --- holding ---------------------------------------------------------------------------------

void IngPrefabConfig::PickUpLiftable(bool bottle) {
    isbottle = bottle;
    isholding = true;
    if (Rigidbody* rb = liftableRb.Get()) rb->useGravity = false;
    Node* item = liftableItem.Get();
    if (!item) return;
    // The height is tested before the step, so the lift can end slightly above the limit. With the
    // default values, an upright item starting at 0 and 60 frames per second, it climbs 0.025 a
    // frame and stops at 0.1, the first height not below 0.0768.
    if (item->localPosition().y < liftAmount + offsetLift)
        item->SetLocalPosition(item->localPosition() + item->localRotation() *
                                                           glm::vec3(0.0f, 1.0f, 0.0f) *
                                                           (liftingSpeed * Time::deltaTime));
    if (!AtWrapOrPizza()) return;
    // This runs on every call, so the scratch lists are cleared and reused. The results are kept
    // as handles because SetItemPhysics reads them after a delay, when some may be gone.
    bodyScratch.clear();
    colliderScratch.clear();
    item->GetComponentsInChildren(bodyScratch, false);
    item->GetComponentsInChildren(colliderScratch, false);
    rbchilds.assign(bodyScratch.begin(), bodyScratch.end());
    colChilds.assign(colliderScratch.begin(), colliderScratch.end());
}

void IngPrefabConfig::SetDropCirclePos(const glm::vec3& pos) {
    Node* c = dropingCircle.Get();
    if (!c) return;
    if (!c->activeSelf()) c->SetActive(true);
    c->SetPosition(pos + offsetCircle);
}

void IngPrefabConfig::LetGoLiftable(bool bottle) {
    isholding = false;
    DishMachinesHandler* h = DishMachinesHandler::instance;
    DishMachineConfig* counter = h ? h->curDMC.Get() : nullptr;
    if (bottle) {
        if (Node* item = liftableItem.Get()) item->SetLocalPosition(glm::vec3(0.0f));
        canDropOnDishVar = false;
        // A short pour keeps its drops for the next one; the step counts once enough fell.
        if (dropedAmount >= kDropsForAStep) {
            CompleteOneStep();
            dropedAmount = 0;
        }
        // Held over a dish that did not take it, the bottle goes back as it came.
        if (refusedOver && counter) counter->Refused(node(), ingId, "not the recipe's next step");
        refusedOver.Reset();
    } else {
        StartRoutine(SetItemPhysics(true, 0.01f));
        // A topping that has dropped on a donut's spots is counted by the spots themselves;
        // let go over the donut, it is spent like one let go beside it, or the step counts
        // twice.
        if (canDropOnDishVar && cpt.Get()) canDropOnDishVar = false;
        // Dropped into a dish, a piece counts only as the recipe's next ingredient, and not
        // on a donut, which takes its toppings on the spots: any other falls as one let go
        // beside the dish does.
        DishVariantConfig* into = dvc.Get();
        if (canDropOnDishVar && (!into || into->NextWanted() != ingId ||
                                 into->Counter() == MachineName::DonutCounter)) {
            canDropOnDishVar = false;
            refusedOver = into;
        }
        if (refusedOver && counter) counter->Refused(node(), ingId, "not the recipe's next step");
        refusedOver.Reset();
        if (canDropOnDishVar) {
            CompleteOneStep();
            const DishVariantConfig* dish = dvc.Get();
            if (Node* holder = dish ? dish->wrapIngHolder.Get() : nullptr)
                node()->SetParent(holder, true);
            StartRoutine(SetItemPhysics(false, 1.0f));
            return;
        }
        if (Collider* own = GetComponent<Collider>()) Destroy(own);
        if (Rigidbody* rb = liftableRb.Get()) rb->useGravity = true;
    }
    if (Node* c = dropingCircle.Get(); c && c->activeSelf()) c->SetActive(false);
    StopTheDropPlay();
}

// With val true, just after release, a piece over the dish gets gravity on its child bodies and
// its colliders enabled; one that missed has the child bodies destroyed and the colliders tagged
// as drag area. With val false, the settled piece loses all its collected bodies, its own
// included, and its colliders become drag area for whatever is carried over them next.
Routine IngPrefabConfig::SetItemPhysics(bool val, float delay) {
    co_await Wait(delay);
    if (AtWrapOrPizza()) {
        const Rigidbody* own = liftableRb.Get();
        for (const Handle<Rigidbody>& h : rbchilds) {
            Rigidbody* rb = h.Get();
            if (!rb || !own) continue;
            // The piece's own body is left out of the first pass; LetGoLiftable decides about its
            // gravity.
            if (val && rb == own) continue;
            if (val && canDropOnDishVar)
                rb->useGravity = true;
            else
                Destroy(rb);
        }
        for (const Handle<Collider>& h : colChilds) {
            Collider* c = h.Get();
            if (!c) continue;
            if (val && canDropOnDishVar)
                c->SetEnabled(true);
            else
                c->node()->tag = SharedPref::DragArea;
        }
    }
    // Dropped into the dish, the piece is part of it from now on.
    if (!val && canDropOnDishVar && !isbottle && node()->activeInHierarchy()) Destroy(this);
}

// --- steps -----------------------------------------------------------------------------------

void IngPrefabConfig::CompleteOneStep() {
    DishMachinesHandler* h = DishMachinesHandler::instance;
    DishMachineConfig* counter = h ? h->curDMC.Get() : nullptr;
    DishVariantConfig* dish = dvc.Get();
    // Only at the step the recipe is at: the same ingredient early or late counts nothing.
    if (!counter || !dish || dish->NextWanted() != ingId) return;
    if (!counter->TickCompletedIng(ingId)) return;
    Log::Error(fmt::format("Amount applied is :- {}", dish->appliedIngCount));
    // On the dish's own behaviour: the step outlives this piece, which may go any moment.
    dish->StartRoutine(dish->Done_With_Ing());
}

bool IngPrefabConfig::DropFall() {
    if (!canDropOnDishVar || dropingItems.size() < 2 || dropedAmount >= kMaxDropsPerHold)
        return false;
    // A bottle pours only over the dish whose recipe wants it now.
    if (DishVariantConfig* dish = dvc.Get(); !dish || dish->NextWanted() != ingId) {
        refusedOver = dish;
        return false;
    }
    time += Time::deltaTime;
    if (time <= dropTime || !pool) return true;
    const std::size_t at = static_cast<std::size_t>(curIndex) % dropingItems.size();
    if (MoveObjTo* drop = dropingItems[at].Get()) {
        const DishVariantConfig* dish = dvc.Get();
        drop->dropSmashParent = dish ? dish->wrapIngHolder : Handle<Node>();
        const Node* from = objDropPoint.Get();
        const Node* marker = dropingCircle.Get();
        const glm::vec3 start = from ? from->position() : node()->position();
        const glm::vec3 surface = marker ? marker->position() - offsetCircle : start;
        drop->SendThisObjTo(start, surface);
    }
    time = 0.0f;
    ++dropedAmount;
    ++curIndex;
    if (curIndex >= poolLimit) curIndex = 0;
    return true;
}

void IngPrefabConfig::StopTheDropPlay() {
    if (machineName == MachineName::CoffeeCounter) SetAllowSyrup(false);
    count = 0;
}

void IngPrefabConfig::SetAllowSyrup(bool value) {
    if (SlotIngConfig* slot = node()->GetComponentInParent<SlotIngConfig>())
        slot->allowSyrup = value;
}

// Returns true only on the call that finds the clip at 1.4 s or later, which also counts the step.
// Before that, play false pauses the clip and play true continues it from the same point.
bool IngPrefabConfig::PlayDonutSyrup(bool play) {
    Timeline* clip = dvcPlaydir.Get();
    if (!clip) return false;
    if (clip->time() >= 1.4f) {
        clip->Stop();
        if (Node* first = node()->GetChild(0)) first->SetActive(true);
        CompleteOneStep();
        Log::Error("Finished The choco syrup appluing play director animation");
        return true;
    }
    if (play)
        clip->Resume();
    else
        clip->Pause();
    return false;
}

bool IngPrefabConfig::FillCoffeeSyrup() {
    if (dvc) Log::Error("asdasdasdas");
    return false;
}

void IngPrefabConfig::ACallIsHere(DishVariantConfig* dvccc) {
    dvc = dvccc;
    canDropOnDishVar = true;
}

// Only the permission is withdrawn; dvc keeps the last dish, so a set dvc does not prove the piece
// is still over it.
void IngPrefabConfig::ILeft() {
    canDropOnDishVar = false;
}
