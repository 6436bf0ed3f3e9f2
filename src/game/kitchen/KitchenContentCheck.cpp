/*
 * Cross-checks the levels, the dish tables and the scene's counters against one another and
 * reports the first mismatch as text. CheckScene picks the handler out of the scene and passes it
 * to Check, which goes through orders, then dish tables, then counters, and returns at the first
 * fault. Nothing is changed, so the order of the passes only decides which fault is named.
 */
#include "game/kitchen/KitchenContentCheck.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Scene.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"

namespace {
// The pointer points into the caller's vector, so it lasts only as long as that vector is left
// alone. The first record with the code wins; null means there is none.
const DishData* FindDish(const std::vector<DishData>& dishes, DishCode code) {
    for (const DishData& d : dishes)
        if (d.dCode == code) return &d;
    return nullptr;
}

// Most slot items one portion of this dish can be offered at the counter.
std::size_t MostOffered(const DishMachineConfig& counter, const DishData& dish) {
    std::vector<int> slotIds;
    for (const auto& i : counter.myIngredients)
        if (i.isSlotItem) slotIds.push_back(i.id);
    auto used = [&](int id, const VData& v) {
        return std::find(v.ingCombo.begin(), v.ingCombo.end(), id) != v.ingCombo.end();
    };
    std::size_t most = 0;
    // With slot items 4, 5 and 6 and combos {4, 5} and {5, 6}, this branch counts 3, because each
    // item is in some combo. The per-combo count below gives 2 for the same dish.
    if (counter.showNonComboSlotItems) {
        // Every variant can be unlocked, so every slot item of the dish can be out at once.
        for (int id : slotIds)
            most += std::any_of(dish.myVarData.begin(), dish.myVarData.end(),
                                [&](const VData& v) { return used(id, v); });
        return most;
    }
    for (const VData& v : dish.myVarData) {
        std::size_t n = 0;
        // Counting over the slot items rather than over the combo leaves out ingredients that have
        // no slot, and counts an item once even if the combo repeats it.
        for (int id : slotIds) n += used(id, v);
        most = std::max(most, n);
    }
    return most;
}
}  // namespace

namespace KitchenContentCheck {

std::string Check(const DishMachinesHandler& kitchen, const std::vector<Level>& levels,
                  const std::vector<DishData>& dishes, std::string_view sceneFile) {
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Level& l = levels[i];
        for (const OrderMenu& m : l.myOrderMenu) {
            const MachineName counter = m.OrderMachine();
            if (counter == MachineName::None || !kitchen.GetMyDishMachine(counter))
                return fmt::format(
                    "{}: at /{}/DishMachinesHandler/dishMachines: no counter {}, which level {} "
                    "orders (dish line '{}')",
                    sceneFile, kitchen.node()->Path(), ToString(counter), l.levelID, m.elementName);
            // A missing dish is a fault only once a variant of it is ordered, so the null is
            // tested inside the loop.
            const DishData* dish = FindDish(dishes, m.myCode);
            for (const VarInfo& v : m.orderedVariants)
                if (!dish || !dish->FindVariant(v.varID))
                    return fmt::format(
                        "levels.json: at /levels/{}/OrderString: level {} orders variant {} of "
                        "dish {}, which has no variant record",
                        i, l.levelID, v.varID, ToString(m.myCode));
        }
    }
    for (const DishData& dish : dishes) {
        // Ids must run from 1 without gaps. Three records with ids 1, 2 and 4 fail at id 3, and a
        // duplicated id fails too, since it leaves another one missing.
        for (int id = 1; id <= static_cast<int>(dish.myVarData.size()); ++id)
            if (!dish.FindVariant(id))
                return fmt::format(
                    "dishes: at /{}/myVarData: a purchase string can unlock variant {}, which "
                    "has no variant record",
                    ToString(dish.dCode), id);
        for (const VData& v : dish.myVarData)
            for (int ing : v.ingCombo)
                if (!dish.FindIngredient(ing))
                    return fmt::format(
                        "dishes: at /{}/myVarData/{}/ingCombo: variant {} lists ingredient {}, "
                        "which has no ingredient record",
                        ToString(dish.dCode), v.id - 1, v.id, ing);
    }
    for (const auto& h : kitchen.dishMachines) {
        const DishMachineConfig* c = h.Get();
        if (!c) continue;
        // Dish codes sit one below machine names, so the counter with value 3 cooks the dish with
        // code 2. The two enums must keep this offset.
        const int code = static_cast<int>(c->myName) - 1;
        const DishData* dish = FindDish(dishes, static_cast<DishCode>(code));
        if (!dish) continue;  // a counter no order can reach cooks nothing
        const std::size_t most = MostOffered(*c, *dish);
        // Exactly enough slots pass: 3 offered items fit 3 slots and fail with 2.
        if (most > c->slots.size())
            return fmt::format(
                "{}: at /{}/DishMachineConfig/slots: counter {} has {} slot(s), but a portion "
                "of {} can be offered {} slot item(s)",
                sceneFile, c->node()->Path(), ToString(c->myName), c->slots.size(),
                ToString(dish->dCode), most);
    }
    return {};
}

std::string CheckScene(const Scene& scene, const std::vector<Level>& levels,
                       const std::vector<DishData>& dishes, std::string_view sceneFile) {
    std::vector<DishMachinesHandler*> found;
    scene.Root()->GetComponentsInChildren(found, true);
    if (found.empty()) return {};
    return Check(*found.front(), levels, dishes, sceneFile);
}

}  // namespace KitchenContentCheck
