/*
 * Binds the authored keys of a dish table to its fields and finds ingredients and variants by id
 * with a linear scan.
 */
#include "game/core/DishData.h"

#include "engine/content/FieldsImpl.h"

void IngData::Describe(Fields<IngData>& f) {
    f.Field("name", &IngData::name, Required)
        .Field("id", &IngData::id, Required)
        .Field("iPrice", &IngData::iPrice, Required)
        .Field("ingRender", &IngData::ingRender, Required);
}

// Only dishVarPrice is not marked Required; its member default is 0.
void VData::Describe(Fields<VData>& f) {
    f.Field("name", &VData::name, Required)
        .Field("id", &VData::id, Required)
        .Field("unlockLevel", &VData::unlockLevel, Required)
        .Field("unlockPrice", &VData::unlockPrice, Required)
        .Field("dishVarPrice", &VData::dishVarPrice)
        .Field("ingCombo", &VData::ingCombo, Required)
        .Field("varImg", &VData::varImg, Required);
}

void DishData::Describe(Fields<DishData>& f) {
    f.Field("dCode", &DishData::dCode, Required)
        .Field("myIng", &DishData::myIng, Required)
        .Field("myVarData", &DishData::myVarData, Required);
}

// The result points into myIng, so it dangles once that vector reallocates or the table is
// destroyed.
const IngData* DishData::FindIngredient(int id) const {
    for (const IngData& ing : myIng) {
        if (ing.id == id) return &ing;
    }
    return nullptr;
}

// Compares ids instead of indexing with id - 1, so a lookup does not depend on the list's order.
const VData* DishData::FindVariant(int id) const {
    for (const VData& v : myVarData) {
        if (v.id == id) return &v;
    }
    return nullptr;
}
