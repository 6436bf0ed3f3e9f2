// What the kitchen needs of the content, checked at load: the refusals on small fixtures, the
// shipped game scene passing, and the shipped counters authored as the cooking code expects.
// Last, the bot walking an order of all six dishes to the bill.
#include <gtest/gtest.h>

#include <set>

#include "app/Autoplay.h"
#include "engine/core/Layers.h"
#include "game/core/SharedPref.h"
#include "game/kitchen/BottleHandler.h"
#include "game/kitchen/IngPreviewBar.h"
#include "game/kitchen/KitchenContentCheck.h"
#include "game/progression/TutorialManager.h"
#include "support/KitchenScene.h"

using nlohmann::json;

namespace {
// The fixture's counters cook donuts and coffee; levels that order only those.
std::vector<Level> DonutAndCoffeeLevels() {
    // Two levels, because the cases below change either the first or the second and expect the
    // message to name the right one. The order strings are taken as valid: value is dereferenced
    // without a check.
    std::vector<Level> levels(2);
    levels[0].levelID = 1;
    levels[0].myOrderMenu = *LevelData::SetOrder("2-Don-4,1-Cof-3").value;
    levels[1].levelID = 2;
    levels[1].myOrderMenu = *LevelData::SetOrder("1-Cof-6,1-Don-7").value;
    return levels;
}

// Returns a reference into the scene's JSON, so assigning through it patches the fixture in place.
// It searches the top-level nodes and the direct children of Kitchen, no deeper.
json& Component(json& scene, const std::string& node, const std::string& type) {
    for (json& n : scene["nodes"]) {
        if (n["name"] == node)
            for (json& c : n["components"])
                if (c["type"] == type) return c;
        if (n["name"] == "Kitchen")
            for (json& k : n["children"])
                if (k["name"] == node)
                    for (json& c : k["components"])
                        if (c["type"] == type) return c;
    }
    // A misspelt node or type stops the test here; otherwise the case would run on an unpatched
    // scene.
    throw std::runtime_error("no " + type + " on " + node);
}
}  // namespace

TEST(KitchenContentCheck, RefusesWhatTheCountersCannotCook) {
    // One fault per row: scene patches the fixture's JSON, tables patches the levels and dishes,
    // and an empty function changes nothing. An empty message means that the check must pass.
    struct Case {
        const char* what;
        std::function<void(json&)> scene;  // patch of the kitchen fixture
        std::function<void(std::vector<Level>&, std::vector<DishData>&)> tables;
        const char* message;  // expected part of the one line
    };
    const Case cases[] = {
        {"the shipped tables and the fixture kitchen", {}, {}, ""},
        {"an order naming a counter the handler lacks",
         [](json& s) {
             // Leaves the donut counter as the only one, so the coffee ordered by level 1 has
             // nowhere to be cooked.
             Component(s, "DishMachinesHandler",
                       "DishMachinesHandler")["dishMachines"] = {"/Kitchen/DonutCounter"};
         },
         {},
         "kitchen_scene.json: at /DishMachinesHandler/DishMachinesHandler/dishMachines: no "
         "counter CoffeeCounter, which level 1 orders"},
        {"an order of a dish code without a counter",
         {},
         [](std::vector<Level>& l, std::vector<DishData>&) {
             // Code 7 belongs to no dish, so the counter looked up for it is None. The change is
             // at index 1, which is level 2.
             l[1].myOrderMenu = *LevelData::SetOrder("1-7-1").value;
         },
         "dishMachines: no counter None, which level 2 orders"},
        {"an ordered variant without its record",
         {},
         [](std::vector<Level>& l, std::vector<DishData>&) {
             // Level 1's first line is for donuts, so the added variant 12 is looked up among the
             // variants of Don.
             l[0].myOrderMenu[0].orderedVariants.push_back({12, 1});
         },
         "levels.json: at /levels/0/OrderString: level 1 orders variant 12 of dish Don, which "
         "has no variant record"},
        {"an unlockable variant without its record",
         {},
         [](std::vector<Level>&, std::vector<DishData>& d) { d[2].myVarData[1].id = 9; },
         "dishes: at /Cof/myVarData: a purchase string can unlock variant 2, which has no "
         "variant record"},
        {"a combo ingredient without its record",
         {},
         [](std::vector<Level>&, std::vector<DishData>& d) {
             // The dish at index 5 is Piz. The message names the variant by its index in the path
             // and by its id in the text: index 0, variant 1.
             d[5].myVarData[0].ingCombo.push_back(42);
         },
         "dishes: at /Piz/myVarData/0/ingCombo: variant 1 lists ingredient 42, which has no "
         "ingredient record"},
        {"fewer slots than slot items offered at once",
         [](json& s) {
             // With items outside the combo shown as well, a donut portion can offer three at
             // once, one more than the two slots left here.
             json& c = Component(s, "DonutCounter", "DishMachineConfig");
             c["showNonComboSlotItems"] = true;
             c["slots"] = {"Slots/Slot1", "Slots/Slot2"};
         },
         {},
         "kitchen_scene.json: at /Kitchen/DonutCounter/DishMachineConfig/slots: counter "
         "DonutCounter has 2 slot(s), but a portion of Don can be offered 3 slot item(s)"},
        {"fewer slots than one combo's slot items",
         [](json& s) {
             // The flag is not set this time, so only the combo's own items need room. That is
             // still one item, and there are no slots at all.
             Component(s, "DonutCounter", "DishMachineConfig")["slots"] = json::array();
         },
         {},
         "has 0 slot(s), but a portion of Don can be offered 1 slot item(s)"},
        {"fewer preview rows than a combo is allowed",
         [](json& s) {
             // A single row is fewer than a coffee combo can need, but the expected message is
             // empty: missing preview rows are not refused.
             Component(s, "CoffeeCounter",
                       "DishMachineConfig")["ingPreBars"] = {"/UI/CoffeePreview/Row1"};
         },
         {},
         ""},
    };
    for (const Case& c : cases) {
        KitchenScene k;
        ASSERT_TRUE(k.Load(c.scene)) << c.what;
        // Levels and dishes are built or copied anew for each case, so one row's patch cannot leak
        // into the next.
        std::vector<Level> levels = DonutAndCoffeeLevels();
        std::vector<DishData> dishes = k.g.content.allDishesData;
        if (c.tables) c.tables(levels, dishes);
        const std::string error =
            KitchenContentCheck::Check(*k.h, levels, dishes, "kitchen_scene.json");
        if (std::string(c.message).empty()) {
            EXPECT_EQ(error, "") << c.what;
        } else {
            // Only a part of the text is compared, so a row need not spell out the whole line; the
            // search for a newline then makes sure that it is one line.
            EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
        }
    }
}

TEST(KitchenContentCheck, TheGameSceneWithTheShippedTablesPasses) {
    GameWorld g;
    ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
    EXPECT_EQ(KitchenContentCheck::CheckScene(*g.w().scene, g.content.gameData.allLevels,
                                              g.content.allDishesData, "scenes/Main.json"),
              "");
}

TEST(ShippedCounters, AreAuthoredAsTheCookingCodeExpects) {
    GameWorld g;
    ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
    DishMachinesHandler* h = DishMachinesHandler::instance;
    ASSERT_NE(h, nullptr);
    const int kitchenLayer = Layers::Find("DishMachinesHolder");
    for (const DishData& dish : g.content.allDishesData) {
        // The counter's number is the dish code's plus one, so both enums must keep the same
        // order. Inserting a dish in just one of them would pair every later dish with the wrong
        // counter.
        const MachineName name = static_cast<MachineName>(static_cast<int>(dish.dCode) + 1);
        SCOPED_TRACE(ToString(name));
        DishMachineConfig* c = h->GetMyDishMachine(name);
        ASSERT_NE(c, nullptr);
        EXPECT_NE(c->Tutorial(), nullptr) << "its TutorialManager on the same object";
        EXPECT_TRUE(c->dishVarPrefab.IsSet());
        EXPECT_TRUE(c->spawnPoint);
        EXPECT_EQ(c->node()->layer, kitchenLayer);
        // A row for every ingredient of the longest combo, so every bill is whole.
        std::size_t longest = 0;
        for (const VData& v : dish.myVarData) longest = std::max(longest, v.ingCombo.size());
        // If the longest combo has five ingredients, five rows are the minimum; more are accepted.
        EXPECT_GE(c->ingPreBars.size(), longest);
        for (const auto& bar : c->ingPreBars) EXPECT_TRUE(bar) << "a preview row";
        // An object for every ingredient of the dish, on the kitchen layer.
        std::set<int> ids;
        for (const auto& i : c->myIngredients) {
            ASSERT_TRUE(i.myIngObj) << "ingredient " << i.id;
            EXPECT_EQ(i.myIngObj->layer, kitchenLayer) << "ingredient " << i.id;
            ids.insert(i.id);
        }
        // The ids are checked in one direction only: each ingredient record needs an object at the
        // counter, while an object without a record would pass.
        for (const IngData& ing : dish.myIng) EXPECT_TRUE(ids.count(ing.id)) << ing.name;
        Node* drag = c->node()->Find("DragArea");
        ASSERT_NE(drag, nullptr);
        EXPECT_EQ(drag->tag, "DragArea");
        std::vector<BottleHandler*> bottles;
        c->node()->GetComponentsInChildren(bottles, true);
        // A bottle's ingId has to name an ingredient object of the same counter, or the bottle
        // would stand for something the counter does not offer.
        for (BottleHandler* b : bottles) EXPECT_TRUE(ids.count(b->ingId)) << "bottle " << b->ingId;
    }
    // Positions that a single counter needs are checked by name, outside the loop over all dishes.
    EXPECT_TRUE(h->GetMyDishMachine(MachineName::CoffeeCounter)->lateePos);
    EXPECT_TRUE(h->GetMyDishMachine(MachineName::CoffeeCounter)->amaricanoPos);
    EXPECT_TRUE(h->GetMyDishMachine(MachineName::WrapCounter)->placementPos);
    EXPECT_EQ(h->GetMyDishMachine(MachineName::DonutCounter)->dishAnimators.size(), 2u);
}

TEST(ShippedCounters, TheBotWalksAnOrderOfEveryDishToTheBill) {
    GameWorld g;
    const Level* all = nullptr;
    for (const Level& l : g.content.gameData.allLevels) {
        // A set counts each dish once however many lines order it, so a size of 6 means that all
        // six appear. The loop runs on, so the last such level is used.
        std::set<DishCode> dishes;
        for (const OrderMenu& m : l.myOrderMenu) dishes.insert(m.myCode);
        if (dishes.size() == 6) all = &l;
    }
    ASSERT_NE(all, nullptr) << "no level orders all six dishes";
    // Stored before the scene loads, so the game opens at the level whose order is to be walked.
    g.prefs().SetInt(SharedPref::HighestLevel, all->levelID);
    ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
    Autoplay bot(1);
    int finished = 0;
    // Takes the place of the cooking itself: each portion is counted and at once reported as
    // cooked, which lets the bot go on to the next one.
    bot.finishPortion = [&](DishMachineConfig& d) {
        ++finished;
        d.SetCookedVar();
    };
    // Ticks the bot once per frame until it is done, for at most 60 x 240 = 14400 frames, four
    // minutes of game time.
    const bool done = g.w().StepUntil(
        [&] {
            bot.Tick();
            return bot.Done();
        },
        60 * 240);
    ASSERT_TRUE(done) << bot.Summary();
    // Being done is not the same as success, so the failure flag is checked separately.
    EXPECT_FALSE(bot.Failed()) << bot.Summary();
    const int lines = static_cast<int>(all->myOrderMenu.size());
    // One order line means one visit to a counter, so both counts must equal the number of lines.
    EXPECT_EQ(bot.kitchenLines, lines) << bot.Summary();
    EXPECT_EQ(bot.countersReached, lines) << bot.Summary();
    int portions = 0;
    // Adds up the amounts, not the lines: a line with 2 of one variant and 1 of another makes 3
    // portions. The bot's own count and the hook's must both reach this sum.
    for (const OrderMenu& m : all->myOrderMenu)
        for (const VarInfo& v : m.orderedVariants) portions += v.amount;
    EXPECT_EQ(bot.portionsSeen, portions);
    EXPECT_EQ(finished, portions);
    EXPECT_EQ(bot.billsLogged, 1);
    ASSERT_NE(DishMachinesHandler::instance, nullptr);
    // The bill that the kitchen added up while serving must equal the one worked out directly from
    // the order.
    EXPECT_EQ(DishMachinesHandler::instance->lastBill, g.content.OrderBill(all->myOrderMenu));
    const std::string summary = bot.Summary();
    // The counts above would not notice one counter visited twice and another missed, so the
    // summary is searched for each of the six by name.
    for (const char* counter : {"DonutCounter", "WrapCounter", "CoffeeCounter", "BakeryCounter",
                                "Chiller", "PizzaCounter"})
        EXPECT_NE(summary.find(std::string("camera at ") + counter), std::string::npos)
            << counter << "\n"
            << summary;
    EXPECT_NE(
        summary.find("the bill of " + std::to_string(DishMachinesHandler::instance->lastBill) +
                     " coins goes to the payment"),
        std::string::npos)
        << summary;
    EXPECT_EQ(bot.levelsWon, 1) << "and the payment ends the level";
}
