/*
 * Runs a kitchen order as one coroutine over a private copy of the order's dish lines.
 * DealWithMenuOrders fills the queue and zeroes the static bill, then StartCooking takes the lines
 * off the front, makes each line's counter current through curDMC and sleeps until that counter
 * reports its dish cooked or is gone. CloseOrder runs once the queue is empty and the portions
 * have arrived. Dishes read curDMC to learn their counter, so it has to name the right one before
 * anything is spawned.
 */
#include "game/kitchen/DishMachinesHandler.h"

#include <fmt/format.h>

#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/orders/OrderHandler.h"
#include "game/presentation/CameraController.h"
#include "game/progression/TutorialManager.h"
#include "game/services/AdsHandler.h"
#include "game/serving/CashHandler.h"
#include "game/serving/CollectionHandler.h"

void DishMachinesHandler::Describe(Fields<DishMachinesHandler>& f) {
    f.Field("dishMachines", &DishMachinesHandler::dishMachines, Required);
}
CARHOP_REGISTER_COMPONENT(DishMachinesHandler);

void DishMachinesHandler::Awake() {
    instance = this;
}

void DishMachinesHandler::OnDestroy() {
    // Clears the pointer only while it still names this object, so a handler that woke later keeps
    // its registration when the older one is destroyed.
    if (instance == this) instance = nullptr;
}

CamPos DishMachinesHandler::GetDestPos(MachineName machineName) {
    switch (machineName) {
        case MachineName::DonutCounter:
            return CamPos::Donut;
        case MachineName::WrapCounter:
            return CamPos::Wrap;
        case MachineName::CoffeeCounter:
            return CamPos::Coffee;
        case MachineName::BakeryCounter:
            return CamPos::Bakery;
        case MachineName::Chiller:
            return CamPos::Chiller;
        case MachineName::PizzaCounter:
            return CamPos::Pizza;
        default:
            return CamPos::Menu;
    }
}

// Handles that no longer resolve are passed over, and the first match wins if two counters share a
// name. The caller has to cope with null.
DishMachineConfig* DishMachinesHandler::GetMyDishMachine(MachineName name) const {
    for (const auto& h : dishMachines)
        if (DishMachineConfig* d = h.Get(); d && d->myName == name) return d;
    return nullptr;
}

void DishMachinesHandler::DealWithMenuOrders() {
    menuToComplete.clear();
    // The bill is static and outlives an order, so it is zeroed here, before the new run can cook
    // a portion that adds to it.
    price = 0;
    if (OrderHandler* oh = OrderHandler::instance)
        for (const OrderMenu& m : oh->menuList) menuToComplete.push_back(m);
    // Keeps the original line count, because the queue shrinks as lines are taken and the ad check
    // needs both numbers.
    machinesCount = static_cast<int>(menuToComplete.size());
    // One cooking run at a time: a second hand-over replaces the first order outright.
    StopAllRoutines();
    StartRoutine(StartCooking());
}

Routine DishMachinesHandler::StartCooking() {
    for (;;) {
        co_await Wait(0.5f);
        // Tested before the next line is popped, so the difference is the number of lines already
        // taken. With 5 lines it is 5 - 3 = 2 just before the third; an order of 3 never
        // qualifies. Skipped lines count as taken.
        if (machinesCount >= 4 && machinesCount - static_cast<int>(menuToComplete.size()) == 2) {
            ++adRequests;
            Log::Info("Between-dishes ad asked for before the third dish line");
            if (AdsHandler* ads = AdsHandler::Instance) ads->ShowAdOnDishShift();
        }
        if (menuToComplete.empty()) break;
        curOrder = menuToComplete.front();
        menuToComplete.pop_front();
        const MachineName counter = curOrder.OrderMachine();
        CameraController* cc = CameraController::instance;
        // The camera shift starts before the counter is looked up, so even a line that ends up
        // skipped moves the camera.
        if (cc) cc->ShiftCameTo(GetDestPos(counter));
        curDMC = GetMyDishMachine(counter);
        DishMachineConfig* dmc = curDMC.Get();
        if (!dmc) {
            // Refused at load for shipped content; skipping keeps the order moving.
            Log::Error(fmt::format("No counter {} for dish line '{}'; skipped", ToString(counter),
                                   curOrder.elementName));
            continue;
        }
        dmc->SetDishMachineVar(curOrder.myCode);
        dmc->AddOrderVarToQueue(curOrder.orderedVariants);
        // A missing camera controller ends the wait at once; otherwise the order would hang here.
        co_await WaitUntil([] {
            CameraController* c = CameraController::instance;
            return !c || c->IsCamShifted();
        });
        // The counter is fetched from its handle again after every wait, since it may have been
        // destroyed while the routine slept.
        if (DishMachineConfig* d = curDMC.Get())
            if (TutorialManager* t = d->Tutorial()) t->ShowTutorial();
        co_await WaitUntil([this] {
            DishMachineConfig* d = curDMC.Get();
            return !d || d->FinishedCookingVar;
        });
        // A step finished with the dish is stored a moment later; a tutorial still up after
        // that was not followed to its end, and its overlay and base-tap rule must not stay
        // over the next counter.
        co_await WaitUntil([] { return !TutorialManager::showNext; });
        if (DishMachineConfig* d = curDMC.Get())
            if (TutorialManager* t = d->Tutorial(); t && t->Showing()) {
                Log::Info(fmt::format("Tutorial {} at '{}' broken off: the counter is done",
                                      t->RunningId(), d->node()->name));
                t->DisableTut();
            }
    }
    Log::Error(
        "We are finished with the dishes menu we needed to finish to serve the customer standing "
        "on window.");
    if (CameraController* cc = CameraController::instance) cc->ShiftCameTo(CamPos::CollectionArea);
    co_await WaitUntil([] {
        CameraController* c = CameraController::instance;
        return !c || c->IsCamShifted();
    });
    co_await Wait(1.0f);
    // The customer pays for what is on the counter: the last portions may still be flying.
    co_await WaitUntil([] {
        const CollectionHandler* area = CollectionHandler::Instance();
        return !area || area->AllArrived();
    });
    CloseOrder();
}

void DishMachinesHandler::CloseOrder() {
    // Reads the bill only now because StartCooking has waited for the last portions to arrive.
    lastBill = price;
    ++ordersClosed;
    Log::Info(fmt::format("Order served to the collection area; the bill is {} coins", price));
    if (CashHandler* cash = CashHandler::Instance()) cash->SetTotalPrice(price);
}

void DishMachinesHandler::ResetMachineHandler() {
    // The cooking run is stopped first, so it cannot wake up and go on to the next line while the
    // counters are being reset.
    StopAllRoutines();
    if (DishMachineConfig* d = curDMC.Get()) {
        if (Node* dish = d->spawnedObj.Get()) Destroy(dish);
        if (TutorialManager* t = d->Tutorial()) t->DisableTut();
    }
    for (const auto& h : dishMachines)
        if (DishMachineConfig* d = h.Get()) {
            d->ResetMachine();
            d->DisableMacIng(false);
        }
}
