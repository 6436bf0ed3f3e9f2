// OrderMenu: one dish line of a level's order (one dish, the variants wanted and how many).
//
// Plain values, copied on assignment. The variant list is never changed at run time, so a
// copy holding its own vector behaves exactly like a copy sharing one.
#pragma once

#include <string>
#include <vector>

#include "game/core/DishCode.h"

// A menu card counts a variant up to this amount, so no order asks for more.
inline constexpr int kMaxAmount = 11;

// One ordered variant of a dish line.
struct VarInfo {
    int varID = 0;   // a variant id of the dish (VData::id)
    int amount = 0;  // portions of that variant, 1 to 11 in valid content

    bool operator==(const VarInfo&) const = default;
};

struct OrderMenu {
    std::string elementName;               // name of OrderMachine(), e.g. "DonutCounter"
    DishCode myCode = DishCode::Don;       // the dish
    std::vector<VarInfo> orderedVariants;  // in order-string order; a repeated id stays repeated

    // The counter that prepares this dish: myCode + 1, or None (logged) for a code without a
    // dish.
    MachineName OrderMachine() const;
};
