/*
 * Runs an order as one routine: ShowDishMenu stores the lines and starts Present, which passes
 * each line to OrderMachine and sleeps until OrderCollected is raised there. After the last line
 * it turns interaction on and calls the kitchen, or shows the notice when there is none.
 */
#include "game/orders/OrderHandler.h"

#include <fmt/format.h>

#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/core/GameProgress.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/orders/OrderMachine.h"

void OrderHandler::Describe(Fields<OrderHandler>& f) {
    f.Field("orderTakenNotice", &OrderHandler::orderTakenNotice)
        .Field("dishCountTxt", &OrderHandler::dishCountTxt);
}
CARHOP_REGISTER_COMPONENT(OrderHandler);

void OrderHandler::Awake() {
    instance = this;
}

void OrderHandler::OnDestroy() {
    // Only the registered handler clears the pointer, so an old one going late does not wipe out
    // its successor.
    if (instance == this) instance = nullptr;
}

void OrderHandler::ShowDishMenu(const std::vector<OrderMenu>& mymenu, int level) {
    menuList = mymenu;
    menuLevel = level;
    orderComplete = false;
    linesPresented = 0;
    if (Node* n = orderTakenNotice.Get()) n->SetActive(false);
    StartRoutine(Present());
}

Routine OrderHandler::Present() {
    for (std::size_t i = 0;; ++i) {
        // Three lines run as i = 0, 1, 2 and finish at i = 3; an empty order finishes on the first
        // pass.
        if (i >= menuList.size()) {
            Log::Error(
                "Reaching here means the order menu is completed. and it means we should move cam "
                "view to first order dish machine");
            InteractionHandler::AllowInteraction = true;
            orderComplete = true;
            if (DishMachinesHandler* kitchen = DishMachinesHandler::instance) {
                kitchen->DealWithMenuOrders();
            } else if (Node* n = orderTakenNotice.Get()) {
                // A scene without a kitchen (tests, tools) says the order is in.
                n->SetActive(true);
            }
            co_return;
        }
        OrderMachine* om = OrderMachine::instance;
        if (!om) {
            Log::Error("No order screen to present the order on");
            co_return;
        }
        if (Text* t = dishCountTxt.Get())
            t->SetText(fmt::format("Dish {} of {}", i + 1, menuList.size()));
        static const std::vector<VData> kNoVariants;
        const std::vector<VData>* variants = GameProgress::GetDishVariants(menuList[i].myCode);
        om->SetOrderMenu(menuList[i], variants ? *variants : kNoVariants, menuLevel);
        ++linesPresented;
        // SetOrderMenu has just lowered OrderCollected, so the Next press of the previous line
        // cannot end this wait. The instance is looked up at each test because the screen may go
        // away meanwhile.
        co_await WaitUntil(
            [] { return OrderMachine::instance && OrderMachine::instance->OrderCollected; });
        if (OrderMachine* m = OrderMachine::instance)
            if (ScrollRect* s = m->menuScrolRect.Get()) s->SetVerticalNormalizedPosition(1.0f);
    }
}
