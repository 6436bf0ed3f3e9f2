/*
 * Ties an order card to its menu card through the CheckDishAmount event. The card subscribes while
 * enabled; when the event is raised it changes its background, shows the tick and reports to
 * OrderMachine, which counts the ticks.
 */
#include "game/orders/OrderItemConfig.h"

#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/Picture.h"
#include "game/orders/MenuItemConfig.h"
#include "game/orders/OrderMachine.h"

void OrderItemConfig::Describe(Fields<OrderItemConfig>& f) {
    f.Field("orderimgBg", &OrderItemConfig::orderimgBg, Required)
        .Field("orderImg", &OrderItemConfig::orderImg, Required)
        .Field("itemSelectedCircle", &OrderItemConfig::itemSelectedCircle)
        .Field("amountTxt", &OrderItemConfig::amountTxt, Required)
        .Field("nameTxt", &OrderItemConfig::nameTxt, Required)
        .Field("tickImg", &OrderItemConfig::tickImg, Required);
}
CARHOP_REGISTER_COMPONENT(OrderItemConfig);

void OrderItemConfig::OnEnable() {
    if (MenuItemConfig* m = refMenuItemConf.Get())
        m->CheckDishAmount.Add(this, [this] { ConfirmOrderSelection(); });
}

// Leaves the event under the same owner key used to join, so a card that is off is not ticked or
// counted.
void OrderItemConfig::OnDisable() {
    if (MenuItemConfig* m = refMenuItemConf.Get()) m->CheckDishAmount.Remove(this);
}

void OrderItemConfig::SetDisplayOrder(const std::string& namaeva, const std::string& dishimg) {
    if (Text* t = amountTxt.Get()) t->SetText(std::to_string(myData.amount));
    if (Text* t = nameTxt.Get()) t->SetText(namaeva);
    ShowPicture(orderImg.Get(), dishimg);
    if (Node* t = tickImg.Get()) t->SetActive(false);
    // Comes last: turning on an inactive copy runs OnEnable, which needs refMenuItemConf to be set
    // already.
    node()->SetActive(true);
}

void OrderItemConfig::ConfirmOrderSelection() {
    Log::Error("Required items are mached");
    ShowPicture(orderimgBg.Get(), itemSelectedCircle);
    if (Node* t = tickImg.Get()) t->SetActive(true);
    // Each raise of the event adds one to the count.
    if (OrderMachine* om = OrderMachine::instance) om->AddOrderCount();
}
