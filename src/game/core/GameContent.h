// GameContent: everything ContentLoader reads, as the game controller holds it.
#pragma once

#include <vector>

#include "game/core/DishData.h"
#include "game/core/LevelCoinData.h"
#include "game/core/LevelData.h"

struct GameContent {
    LevelData gameData;                   // the level list
    std::vector<DishData> allDishesData;  // six tables, sorted by dCode (index == code)
    std::vector<LevelCoinData> lcd;       // balancing sheet, not read in play

    // The first table whose dCode is `code`; nullptr when there is none.
    const DishData* FindDish(DishCode code) const;

    // What an order pays in normal play: for every portion, the iPrice of each ingredient of
    // its variant's combo (the kitchen previews, and so prices, the whole combo). Valid
    // content lists a variant once per dish line; unknown dishes, variants or ingredients add
    // nothing.
    int OrderBill(const std::vector<OrderMenu>& order) const;
};
