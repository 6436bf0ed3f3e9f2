#include "game/core/DishData.h"

const IngData* DishData::FindIngredient(int id) const {
    for (const IngData& ing : myIng) {
        if (ing.id == id) return &ing;
    }
    return nullptr;
}

const VData* DishData::FindVariant(int id) const {
    for (const VData& v : myVarData) {
        if (v.id == id) return &v;
    }
    return nullptr;
}
