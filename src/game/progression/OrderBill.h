// OrderBill: the bill of the order just served, as the level-complete popup shows it: the
// kitchen's running bill (DishMachinesHandler::price), which the next order starts again from
// nothing. The one place the popup reads it from.
#pragma once

#include "game/kitchen/DishMachinesHandler.h"

struct OrderBill {
    static int Current() { return DishMachinesHandler::price; }
};
