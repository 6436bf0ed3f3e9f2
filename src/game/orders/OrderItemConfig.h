// OrderItemConfig: an order card: one variant the customer wants and how many. Ticks when
// its menu card reaches the amount.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "game/core/OrderMenu.h"

class Image;
class MenuItemConfig;
class Text;
template <class T>
class Fields;

class OrderItemConfig final : public Behaviour {
public:
    VarInfo myData{0, 0};
    Handle<Image> orderimgBg;
    Handle<Image> orderImg;
    std::string itemSelectedCircle = "circle:#8bd17c";  // picture of a ticked card
    Handle<Text> amountTxt;
    Handle<Text> nameTxt;
    Handle<Node> tickImg;
    Handle<MenuItemConfig> refMenuItemConf;

    static void Describe(Fields<OrderItemConfig>& f);
    void OnEnable() override;
    void OnDisable() override;

    void SetDisplayOrder(const std::string& namaeva, const std::string& dishimg);
    void ConfirmOrderSelection();
};
