// DishData: one dish's table of ingredients and variants, as authored in content/dishes/.
//
// Pictures are icon names the renderer draws itself ("donut", optionally "donut:#f4a6c0" for
// a tint); see kIconNames in Picture.h for the list and the colour convention.
#pragma once

#include <string>
#include <vector>

#include "game/core/DishCode.h"

template <class T>
class Fields;

struct IngData {
    std::string name;       // shown in the preview bar
    int id = 0;             // what VData::ingCombo refers to
    int iPrice = 0;         // coins added to the bill each time a portion previews it
    std::string ingRender;  // icon of the preview bar
    static void Describe(Fields<IngData>& f);
};

struct VData {
    std::string name;           // display name on menu cards, order cards and unlock bars
    int id = 0;                 // 1 to n within the dish; element id of the purchase string
    int unlockLevel = 0;        // the level from which the variant is played (due there)
    int unlockPrice = 0;        // coins to unlock it
    int dishVarPrice = 0;       // authored for reference; the game does not read it
    std::vector<int> ingCombo;  // ingredient ids in assembly order; entry 0 is the base
    std::string varImg;         // the variant's picture (icon name)
    static void Describe(Fields<VData>& f);
};

struct DishData {
    DishCode dCode = DishCode::Don;
    std::vector<IngData> myIng;
    std::vector<VData> myVarData;  // in id order: element k has id k + 1
    // The table's file under the content root ("dishes/donut.json"), for messages; not
    // authored, empty for a table built in code.
    std::string file;
    static void Describe(Fields<DishData>& f);

    // First match by id; nullptr when there is none.
    const IngData* FindIngredient(int id) const;
    const VData* FindVariant(int id) const;
};
