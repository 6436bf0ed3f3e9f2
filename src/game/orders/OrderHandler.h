// OrderHandler: presents the level's order on the order screen dish line by dish line and,
// once the last line is taken, turns interaction on and hands the order to the kitchen.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "game/core/OrderMenu.h"

class Text;

template <class T>
class Fields;

class OrderHandler final : public Behaviour {
public:
    static inline OrderHandler* instance = nullptr;

    std::vector<OrderMenu> menuList;
    int menuLevel = 0;
    // Shown when the order is complete and the scene has no kitchen to take it over.
    Handle<Node> orderTakenNotice;
    // Says which dish line of the order is on screen, "Dish 2 of 3" (optional).
    Handle<Text> dishCountTxt;
    // Dish lines of the current order put on the screen so far (read by the bot and tests).
    int linesPresented = 0;
    bool orderComplete = false;

    static void Describe(Fields<OrderHandler>& f);
    void Awake() override;
    void OnDestroy() override;

    // Presents a level's order, one dish line at a time; `level` is the level being played.
    void ShowDishMenu(const std::vector<OrderMenu>& mymenu, int level);

private:
    Routine Present();
};
