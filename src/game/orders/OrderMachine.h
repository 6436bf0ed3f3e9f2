// OrderMachine: the order screen at the window. For one dish line at a time it builds a
// menu card per variant of the dish and an order card per ordered variant, counts the ticks,
// enables Next when all are ticked, and reports Next through OrderCollected.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "game/core/DishData.h"
#include "game/core/OrderMenu.h"

class Button;
class OrderItemConfig;
class ScrollRect;
template <class T>
class Fields;

class OrderMachine final : public Behaviour {
public:
    static inline OrderMachine* instance = nullptr;

    Handle<Node> menuScreen;
    Handle<Node> orderContainer;
    Handle<Node> orderPrefab;  // an inactive card in the scene that is copied
    Handle<Node> menuContainer;
    Handle<Node> menuPrefab;
    Handle<ScrollRect> menuScrolRect;
    Handle<Button> nextBtn;
    int dishOrderCount = 0;
    int completedOrderCount = 0;
    bool OrderCollected = false;
    OrderMenu myCurOrderMenu;
    std::vector<VData> dishVariants;
    int menuLevel = 0;  // the level the line is ordered in
    std::vector<Handle<OrderItemConfig>> objItemConf;
    std::vector<Handle<Node>> menuBarHolder;

    Node* OrderCanvas() const;

    static void Describe(Fields<OrderMachine>& f);
    void Awake() override;
    void OnDestroy() override;

    // Shows one dish line: `variants` are the dish's variants (a card each), `level` the level
    // being played (variants it has not unlocked show locked). Both are copied.
    void SetOrderMenu(const OrderMenu& curMenu, const std::vector<VData>& variants, int level);
    void DisplayDishesMenu();
    void ClearPreviousMenu();
    void AddOrderCount();
    void NextBtnClicked();
    void DisableMenuScreen(bool value);
    bool IsOrderCollected() const { return OrderCollected; }
    bool IsMenuItemSelected() const { return dishOrderCount == completedOrderCount; }
};
