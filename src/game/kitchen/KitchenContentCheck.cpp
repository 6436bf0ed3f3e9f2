/*
 * Cross-checks the loaded kitchen content, meaning levels, dish records and the counters of a
 * scene, and returns the first disagreement as a message naming the file and the path inside it;
 * an empty string means that nothing was found. CheckScene picks the kitchen out of a scene and
 * hands it to Check, which tests orders against counters and variants, then the dish records on
 * their own, then each counter that has a dish. For a counter the helpers work out how each
 * ingredient is handled, whether every recipe step fits that handling, which template objects the
 * recipes show and whether the tutorials point at known objects. Nothing is repaired here, and a
 * later stage runs only when the earlier ones returned empty.
 */
#include "game/kitchen/KitchenContentCheck.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/content/Content.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Scene.h"
#include "game/kitchen/BottleHandler.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/kitchen/DishVariantConfig.h"
#include "game/kitchen/SlotIngConfig.h"
#include "game/progression/TutorialManager.h"

namespace {
// The result points into the caller's vector, so it lasts only while that vector is unchanged.
// With two records of the same code the first one wins; null means there is none.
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
    // A yes or no per slot item: an ingredient listed twice in one combo still adds only one to
    // the sums below.
    auto used = [&](int id, const VData& v) {
        return std::find(v.ingCombo.begin(), v.ingCombo.end(), id) != v.ingCombo.end();
    };
    std::size_t most = 0;
    if (counter.showNonComboSlotItems) {
        // Every variant can be unlocked, so every slot item of the dish can be out at once.
        for (int id : slotIds)
            most += std::any_of(dish.myVarData.begin(), dish.myVarData.end(),
                                [&](const VData& v) { return used(id, v); });
        return most;
    }
    // Here the items of one variant are counted together, so the answer is the largest single
    // variant and not the union. With slot items 5, 6 and 7 and combos {1, 2, 5} and {1, 3, 6, 7},
    // the counts are 1 and 2 and the result is 2, where the branch above would give 3.
    for (const VData& v : dish.myVarData) {
        std::size_t n = 0;
        for (int id : slotIds) n += used(id, v);
        most = std::max(most, n);
    }
    return most;
}
// --- what a counter's steps take, and where ---------------------------------------------------

// How a counter takes an ingredient: the kind of object the player uses for it.
enum class Taken { Missing, Tapped, TapBottle, Piece, SlotBottle };

// The first record with the id decides, and the components on its object tell bottles from the
// rest. A record whose object handle is empty still counts as present: it comes out as Piece for a
// slot item and as Tapped otherwise, so Missing means only that no record has the id.
Taken TakenAs(const DishMachineConfig& c, int id) {
    for (const auto& i : c.myIngredients) {
        if (i.id != id) continue;
        const Node* n = i.myIngObj.Get();
        if (i.isSlotItem) {
            const auto* s = n ? n->GetComponent<SlotIngConfig>() : nullptr;
            return s && s->isBottle ? Taken::SlotBottle : Taken::Piece;
        }
        return n && n->GetComponent<BottleHandler>() ? Taken::TapBottle : Taken::Tapped;
    }
    return Taken::Missing;
}

// What step k of a recipe at this counter must be, or empty when `id` fits there. The steps
// follow the counter's flow: a base, then the one tapped ingredient (glaze, coffee, sauce),
// then bottles or pieces in the places the counter's routines count them.
std::string StepFault(const DishMachineConfig& c, std::size_t k, int id, std::size_t length) {
    const Taken t = TakenAs(c, id);
    // Tested before the counter's own rules, so even a counter without a case below refuses an
    // ingredient it has no record for.
    if (t == Taken::Missing) return "an ingredient this counter has an object for";
    auto is = [t](std::initializer_list<Taken> ok) {
        for (Taken o : ok)
            if (o == t) return true;
        return false;
    };
    // Within a case the length is tested before the position, so a recipe that is too long is
    // reported at its step 0. That also leaves the last return of the donut and coffee cases with
    // just one position to judge, k == 2 and k == 3.
    switch (c.myName) {
        case MachineName::DonutCounter:
            if (length > 3) return "a donut of at most three steps (base, glaze, topping)";
            if (k == 0) return id == 1 ? "" : "the donut base (ingredient 1) first";
            if (k == 1) return is({Taken::Tapped}) ? "" : "a glaze (a tapped ingredient) second";
            return is({Taken::Piece, Taken::TapBottle, Taken::SlotBottle})
                       ? ""
                       : "a topping or a bottle third, after the glaze";
        case MachineName::CoffeeCounter:
            if (length > 4) return "a coffee of at most four steps (cup, coffee, cream, syrup)";
            if (k == 0) return id == 1 ? "" : "the cup (ingredient 1) first";
            if (k == 1) return is({Taken::Tapped}) ? "" : "a coffee (a tapped button) second";
            // Both the id and the handling must match: ingredient 4 set up as a slot bottle or a
            // plain tapped object is refused here.
            if (k == 2) return id == 4 && t == Taken::TapBottle ? "" : "the cream bottle (4) third";
            return t == Taken::TapBottle && id >= 5 && id <= 11 ? ""
                                                                : "a syrup bottle (5 to 11) fourth";
        case MachineName::WrapCounter:
            if (k == 0) return id == 1 ? "" : "the tortilla (ingredient 1) first";
            return t == Taken::Piece ? "" : "fillings (slot pieces) after the tortilla";
        case MachineName::PizzaCounter:
            if (k == 0) return id == 1 ? "" : "the dough (ingredient 1) first";
            if (k == 1) return id == 2 && t == Taken::Tapped ? "" : "the sauce (2) second";
            return t == Taken::Piece ? "" : "toppings (slot pieces) after the sauce";
        case MachineName::BakeryCounter:
        case MachineName::Chiller:
            if (length != 1) return "one item per recipe";
            return t == Taken::Tapped ? "" : "an item tapped at the counter";
        default:
            return "";
    }
}

// The dish template's ingredient objects each recipe step shows, by index.
std::vector<std::size_t> PrefabsUsed(MachineName at, const VData& v) {
    // Indexes count from 0 while ingredient ids count from 1, hence the subtractions; the >= 1
    // tests keep an id of 0 from wrapping round to a huge unsigned index.
    std::vector<std::size_t> used;
    const auto& c = v.ingCombo;
    switch (at) {
        case MachineName::DonutCounter:
            if (c.size() > 1 && c[1] >= 1) used.push_back(static_cast<std::size_t>(c[1] - 1));
            // These toppings share the object at index 6, so the donut {1, 3, 9} gives 2 and 6. Id
            // 8 is left out because IngPrefabConfig shows that drizzle by playing a Timeline on
            // the dish.
            if (c.size() > 2 && c[2] >= 5 && c[2] <= 11 && c[2] != 8) used.push_back(6);
            break;
        case MachineName::CoffeeCounter:
            used.push_back(0);
            // A coffee that ends after two steps shows object 4, a longer one shows object 1 in
            // its place. The syrup indexes below therefore skip 4: {1, 2, 4, 7} gives 0, 1 and 5.
            // Recipes have passed StepFault by then, so the last branch stands for syrups 10 and
            // 11.
            if (c.size() == 2) used.push_back(4);
            if (c.size() > 2) used.push_back(1);
            if (c.size() > 3) {
                const int syrup = c[3];
                used.push_back(syrup == 5   ? 2
                               : syrup == 6 ? 3
                               : syrup == 7 ? 5
                               : syrup == 8 ? 6
                               : syrup == 9 ? 7
                                            : 8);
            }
            break;
        case MachineName::BakeryCounter:
        case MachineName::Chiller:
            if (!c.empty() && c[0] >= 1) used.push_back(static_cast<std::size_t>(c[0] - 1));
            break;
        // The other counters name no objects, so for them the template only has to carry a
        // DishVariantConfig.
        default:
            break;
    }
    return used;
}

std::string DishFile(const DishData& dish) {
    return dish.file.empty() ? "dishes/" + ToString(dish.dCode) : dish.file;
}

// The counter's recipes against its steps and its dish template.
std::string CheckCounterRecipes(const DishMachineConfig& c, const DishData& dish,
                                std::string_view sceneFile, Scene* scene) {
    for (std::size_t vi = 0; vi < dish.myVarData.size(); ++vi) {
        const VData& v = dish.myVarData[vi];
        // An empty combo never enters this loop, so it passes here whatever the counter.
        for (std::size_t k = 0; k < v.ingCombo.size(); ++k) {
            const std::string want = StepFault(c, k, v.ingCombo[k], v.ingCombo.size());
            if (!want.empty())
                return fmt::format(
                    "{}: at /myVarData/{}/ingCombo/{}: {} cannot cook variant {} ({}): "
                    "expected {}, found ingredient {}",
                    DishFile(dish), vi, k, ToString(c.myName), v.id, v.name, want, v.ingCombo[k]);
        }
    }
    // The template as authored, built apart: what each recipe will show must be there.
    const Prefab& p = c.dishVarPrefab;
    // A counter without a dish template is accepted; its recipes have already been checked above.
    if (!p.IsSet()) return {};
    // Owns the detached copy. The root and d pointers below may point into it, so it has to stay
    // alive until the last message is formatted; it is destroyed on return.
    std::unique_ptr<Node> built;
    const Node* root = p.original.Get();
    std::string templateFile(sceneFile);
    // An original node is used as it is and faults are reported against the scene file. Otherwise
    // the template is built from its source, and messages name that source's file instead. With
    // neither, root stays null and the next test reports it.
    if (!root && p.source) {
        std::string error;
        built = SceneLoader::BuildDetached(*p.source, scene, &error);
        if (!built) return error;
        root = built.get();
        templateFile = p.source->file;
    }
    const DishVariantConfig* d = root ? root->GetComponent<DishVariantConfig>() : nullptr;
    if (!d)
        return fmt::format(
            "{}: at /{}/DishMachineConfig/dishVarPrefab: the dish template has no "
            "DishVariantConfig",
            sceneFile, c.node()->Path());
    // The range test comes first in the condition, so the entry is read only when the index
    // exists; the message then tells a list that is too short from an empty entry.
    for (const VData& v : dish.myVarData)
        for (std::size_t index : PrefabsUsed(c.myName, v))
            if (index >= d->ingrediantsPrefabs.size() || !d->ingrediantsPrefabs[index])
                return fmt::format(
                    "{}: at /DishVariantConfig/ingrediantsPrefabs/{}: variant {} of {} ({}) "
                    "shows this ingredient object, but the template has {}",
                    templateFile, index, v.id, ToString(dish.dCode), v.name,
                    index >= d->ingrediantsPrefabs.size()
                        ? fmt::format("only {} entries", d->ingrediantsPrefabs.size())
                        : std::string("no object there"));
    return {};
}

// Every step of the counter's tutorials points at an object it has.
std::string CheckTutorials(const DishMachineConfig& c, std::string_view sceneFile) {
    const TutorialManager* t = c.GetComponent<TutorialManager>();
    if (!t) return {};
    const std::string at = fmt::format("{}: at /{}/TutorialManager", sceneFile, c.node()->Path());
    for (std::size_t o = 0; o < t->myTutObjects.size(); ++o) {
        const auto& obj = t->myTutObjects[o];
        // Ids below 100 name an ingredient of the counter; the others are its parts.
        if (obj.ing_id >= 1 && obj.ing_id < 100 && TakenAs(c, obj.ing_id) == Taken::Missing)
            return fmt::format("{}/myTutObjects/{}/ing_id: ingredient {} ('{}') is not on {}", at,
                               o, obj.ing_id, obj.name, ToString(c.myName));
        // Applies to counter parts too, not just to ids below 100.
        if (!obj.handImg)
            return fmt::format("{}/myTutObjects/{}/handImg: '{}' has no pointing hand", at, o,
                               obj.name);
    }
    for (std::size_t i = 0; i < t->machineTutList.size(); ++i) {
        const auto& tut = t->machineTutList[i];
        for (std::size_t s = 0; s < tut.allTutDetails.size(); ++s) {
            const int id = tut.allTutDetails[s].tutObjId;
            bool found = false;
            // Matches on ing_id whatever its range, so a step may point at an ingredient or at a
            // part as long as myTutObjects lists it. In the message the path counts steps from 0
            // and the text counts from 1.
            for (const auto& obj : t->myTutObjects) found = found || obj.ing_id == id;
            if (!found)
                return fmt::format(
                    "{}/machineTutList/{}/allTutDetails/{}/tutObjId: tutorial {} step {} points "
                    "at object {}, which myTutObjects does not have",
                    at, i, s, tut.myTutId, s + 1, id);
        }
    }
    return {};
}
}  // namespace

namespace KitchenContentCheck {

std::string Check(const DishMachinesHandler& kitchen, const std::vector<Level>& levels,
                  const std::vector<DishData>& dishes, std::string_view sceneFile) {
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Level& l = levels[i];
        for (const OrderMenu& m : l.myOrderMenu) {
            const MachineName counter = m.OrderMachine();
            // GetMyDishMachine is asked only for a real counter, since None already fails the
            // first half of the test.
            if (counter == MachineName::None || !kitchen.GetMyDishMachine(counter))
                return fmt::format(
                    "{}: at /{}/DishMachinesHandler/dishMachines: no counter {}, which level {} "
                    "orders (dish line '{}')",
                    sceneFile, kitchen.node()->Path(), ToString(counter), l.levelID, m.elementName);
            // May be null; that is reported only through an ordered variant, so a menu line with
            // no variants passes.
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
        // Variant ids have to run from 1 to the number of records without a gap: three records
        // with ids 1, 2 and 4 fail at 3.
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
        // Counter and dish are paired by number alone, the dish code being one less than the
        // machine's value. Reordering either enum would pair counters with the wrong dishes.
        const int code = static_cast<int>(c->myName) - 1;
        const DishData* dish = FindDish(dishes, static_cast<DishCode>(code));
        if (!dish) continue;  // a counter no order can reach cooks nothing
        const std::size_t most = MostOffered(*c, *dish);
        if (most > c->slots.size())
            return fmt::format(
                "{}: at /{}/DishMachineConfig/slots: counter {} has {} slot(s), but a portion "
                "of {} can be offered {} slot item(s)",
                sceneFile, c->node()->Path(), ToString(c->myName), c->slots.size(),
                ToString(dish->dCode), most);
        // Needs the kitchen's scene because the dish template may have to be built to look inside
        // it.
        if (std::string f = CheckCounterRecipes(*c, *dish, sceneFile, kitchen.node()->scene());
            !f.empty())
            return f;
        if (std::string f = CheckTutorials(*c, sceneFile); !f.empty()) return f;
    }
    return {};
}

std::string CheckScene(const Scene& scene, const std::vector<Level>& levels,
                       const std::vector<DishData>& dishes, std::string_view sceneFile) {
    std::vector<DishMachinesHandler*> found;
    scene.Root()->GetComponentsInChildren(found, true);
    // A scene without a kitchen has nothing to check and passes. When there are several handlers,
    // only the first one found is checked.
    if (found.empty()) return {};
    return Check(*found.front(), levels, dishes, sceneFile);
}

}  // namespace KitchenContentCheck
