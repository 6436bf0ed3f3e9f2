/*
 * Builds and counts one dish line at a time. SetOrderMenu resets the state and has
 * DisplayDishesMenu replace the old cards; each ordered variant gets an order card linked to its
 * menu card. Ticked order cards call AddOrderCount, which opens Next, and Next raises
 * OrderCollected for the routine in OrderHandler.
 */
#include "game/orders/OrderMachine.h"

#include "engine/content/FieldsImpl.h"
#include "engine/content/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "game/orders/MenuItemConfig.h"
#include "game/orders/OrderItemConfig.h"
#include "game/presentation/AudioController.h"

void OrderMachine::Describe(Fields<OrderMachine>& f) {
    f.Field("menuScreen", &OrderMachine::menuScreen, Required)
        .Field("orderContainer", &OrderMachine::orderContainer, Required)
        .Field("orderPrefab", &OrderMachine::orderPrefab, Required)
        .Field("menuContainer", &OrderMachine::menuContainer, Required)
        .Field("menuPrefab", &OrderMachine::menuPrefab, Required)
        .Field("menuScrolRect", &OrderMachine::menuScrolRect)
        .Field("nextBtn", &OrderMachine::nextBtn, Required)
        .Method("NextBtnClicked", &OrderMachine::NextBtnClicked);
}
CARHOP_REGISTER_COMPONENT(OrderMachine);

// The canvas is the first child of menuScreen, so the order of children in the scene matters.
Node* OrderMachine::OrderCanvas() const {
    Node* screen = menuScreen.Get();
    return screen ? screen->GetChild(0) : nullptr;
}

void OrderMachine::Awake() {
    instance = this;
    if (Node* c = OrderCanvas()) c->SetActive(false);
    if (Button* b = nextBtn.Get()) b->onClick.AddListener([this] { NextBtnClicked(); });
}

void OrderMachine::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void OrderMachine::SetOrderMenu(const OrderMenu& curMenu, const std::vector<VData>& variants,
                                int level) {
    DisableMenuScreen(false);
    // Must be lowered before the caller waits on it, or the last line's press would count for this
    // one.
    OrderCollected = false;
    myCurOrderMenu = curMenu;
    // Counts variants, not pieces: three of one variant and one of another give 2.
    dishOrderCount = static_cast<int>(curMenu.orderedVariants.size());
    completedOrderCount = 0;
    dishVariants = variants;
    menuLevel = level;
    DisplayDishesMenu();
}

void OrderMachine::DisplayDishesMenu() {
    ClearPreviousMenu();
    Node* menuTemplate = menuPrefab.Get();
    Node* orderTemplate = orderPrefab.Get();
    if (!menuTemplate || !orderTemplate) {
        Log::Error("Order screen has no card templates");
        return;
    }
    // The template is on while it is copied, so the copies start active; it goes off again after
    // the loop.
    menuTemplate->SetActive(true);
    for (const VData& v : dishVariants) {
        Node* c = Instantiate(menuTemplate, menuContainer.Get());
        MenuItemConfig* mc = c ? c->GetComponent<MenuItemConfig>() : nullptr;
        if (!mc) {
            Log::Error("Menu card template has no MenuItemConfig");
            // Leaves the loop and not the method, so the template is still turned off below.
            break;
        }
        mc->myInfo.varID = v.id;
        const VarInfo* e = nullptr;
        for (const VarInfo& vi : myCurOrderMenu.orderedVariants)
            if (vi.varID == v.id) {
                e = &vi;
                break;
            }
        if (e) {
            Node* o = Instantiate(orderTemplate, orderContainer.Get());
            if (OrderItemConfig* oc = o ? o->GetComponent<OrderItemConfig>() : nullptr) {
                // The link has to be set before SetDisplayOrder, which activates the card and so
                // makes it subscribe to this menu card.
                oc->refMenuItemConf = mc;
                oc->myData = *e;
                mc->neededAmount = e->amount;
                oc->SetDisplayOrder(v.name, v.varImg);
                objItemConf.push_back(oc);
            }
        }
        c->SetActive(true);
        // With unlockLevel 7, level 6 shows the card locked and level 7 shows it open.
        const bool locked = menuLevel < v.unlockLevel;
        mc->SetDisplayMenu(!locked, v.name, v.varImg);
        if (locked) mc->SetUnlockLevel(v.unlockLevel);
        // Open cards go to the front one after another, so they end up in reverse order ahead of
        // the locked ones: A, B locked, C becomes C, A, B.
        if (!locked) c->SetSiblingIndex(0);
        menuBarHolder.push_back(c);
    }
    menuTemplate->SetActive(false);
}

void OrderMachine::ClearPreviousMenu() {
    for (auto& h : menuBarHolder)
        if (Node* n = h.Get()) {
            // Off at once so the old cards neither show nor count while they wait to go.
            n->SetActive(false);
            Destroy(n);
        }
    for (auto& h : objItemConf)
        if (OrderItemConfig* o = h.Get()) {
            // Turning the card off also runs its OnDisable, which drops its subscription.
            o->node()->SetActive(false);
            Destroy(o->node());
        }
    menuBarHolder.clear();
    objItemConf.clear();
}

void OrderMachine::AddOrderCount() {
    ++completedOrderCount;
    // With two ordered variants the first tick gives 1 == 2 and keeps Next off; the second turns
    // it on.
    if (Button* b = nextBtn.Get()) b->SetInteractable(completedOrderCount == dishOrderCount);
}

void OrderMachine::NextBtnClicked() {
    if (AudioController::Instance) AudioController::Instance->PlaySfxSound(Sound::BtnClick, node());
    OrderCollected = true;
    // SetOrderMenu does not touch the button, so it is turned off here to start the next line
    // closed.
    if (Button* b = nextBtn.Get()) b->SetInteractable(false);
}

// The flag is inverted: true hides the screen and its canvas, false shows them.
void OrderMachine::DisableMenuScreen(bool value) {
    if (Node* s = menuScreen.Get()) s->SetActive(!value);
    if (Node* c = OrderCanvas()) c->SetActive(!value);
}
