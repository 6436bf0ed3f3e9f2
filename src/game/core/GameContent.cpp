/*
 * Prices an order by resolving each line's code to a dish table, then its variants, then their
 * ingredients.
 */
#include "game/core/GameContent.h"

const DishData* GameContent::FindDish(DishCode code) const {
    for (const DishData& dish : allDishesData) {
        if (dish.dCode == code) return &dish;
    }
    return nullptr;
}

int GameContent::OrderBill(const std::vector<OrderMenu>& order) const {
    int bill = 0;
    for (const OrderMenu& line : order) {
        const DishData* dish = FindDish(line.myCode);
        if (!dish) continue;
        for (const VarInfo& wanted : line.orderedVariants) {
            const VData* variant = dish->FindVariant(wanted.varID);
            if (!variant) continue;
            // Ingredients at 2, 3 and 5 coins make a portion of 10; an amount of 2 adds 20 to the
            // bill.
            int portion = 0;
            for (int ingId : variant->ingCombo) {
                // An id repeated in the combo is charged each time.
                if (const IngData* ing = dish->FindIngredient(ingId)) portion += ing->iPrice;
            }
            bill += portion * wanted.amount;
        }
    }
    return bill;
}
