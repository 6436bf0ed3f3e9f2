// OrderBill: the bill of the order just served, as the level-complete popup shows it. The
// kitchen's handler keeps the running bill; until it is part of the game the bill is kept
// here, and this is the one place the popup reads it from.
#pragma once

struct OrderBill {
    static inline int price = 0;
    static int Current() { return price; }
};
