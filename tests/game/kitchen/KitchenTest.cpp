// The kitchen's walk through an order (DishMachinesHandler) and a counter's cooking queue
// (DishMachineConfig), on the small kitchen of support/KitchenScene.h with the shipped dish
// tables. Portions are finished by calling SetCookedVar, as the counters' steps will.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/kitchen/DishVariantConfig.h"
#include "game/kitchen/IngPreviewBar.h"
#include "game/progression/TutorialManager.h"
#include "support/KitchenScene.h"

namespace {
// These tests work the kitchen at two levels. Whole orders go through Cook, which hands a menu
// list to the handler and steps the scene until ordersClosed rises, finishing portions as they
// start. The single-counter tests skip that walk and call SetDishMachineVar, then
// AddOrderVarToQueue, then SetDishVariant and SetCookedVar themselves. That order matters, because
// the variant queue is read against the dish the counter was set up for. Prices gather in one
// static total, so the fixture clears it before a test begins, and the expected sums are taken
// from the dish tables.
OrderMenu Line(DishCode dish, std::vector<VarInfo> vars) {
    OrderMenu m;
    m.myCode = dish;
    // A MachineName value sits one above the DishCode of the dish made there, hence the shift
    // before the name is looked up.
    m.elementName = ToString(static_cast<MachineName>(static_cast<int>(dish) + 1));
    m.orderedVariants = std::move(vars);
    return m;
}

struct KitchenTest : ::testing::Test {
    KitchenScene k;
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a scene
        // that failed to load.
        ASSERT_TRUE(k.Load());
        // The price is static and outlives the fixture. Without this reset, portions previewed in
        // an earlier test would still be in the total.
        DishMachinesHandler::price = 0;
        KitchenScene::UnlockAll(k.g.content);
    }
    const DishData& Dish(DishCode c) { return *k.g.content.FindDish(c); }
    // What one portion of the variant adds to the bill at a counter with `rows` preview rows.
    int PreviewPrice(DishCode c, int varId, std::size_t rows) {
        // The variant and its ingredients must exist in the table, as both lookups are
        // dereferenced straight away. The loop stops at the shorter of combo and rows: three
        // ingredients on two rows add up the first two prices.
        const VData* v = Dish(c).FindVariant(varId);
        int p = 0;
        for (std::size_t i = 0; i < v->ingCombo.size() && i < rows; ++i)
            p += Dish(c).FindIngredient(v->ingCombo[i])->iPrice;
        return p;
    }
    DishMachineConfig* Counter(DishCode c) { return c == DishCode::Don ? k.donut : k.coffee; }

    // Hands the order to the kitchen and plays it out: every started portion is finished
    // once the camera rests at the counter. onLine runs when a dish line's counter is set up.
    void Cook(const std::vector<OrderMenu>& order,
              const std::function<void(int line, DishMachineConfig&)>& onLine = {}) {
        // The list has to be in place before DealWithMenuOrders, which starts the walk through it.
        k.oh->menuList = order;
        k.h->DealWithMenuOrders();
        int line = 0;
        const DishMachineConfig* seen = nullptr;
        int finished = 0;
        const bool closed = k.w().StepUntil(
            [&] {
                if (k.h->ordersClosed > 0) return true;
                // Lines begun so far, worked out from what is still waiting: with machinesCount at
                // 3 and two entries left in menuToComplete, the first line is under way.
                const int started =
                    k.h->machinesCount - static_cast<int>(k.h->menuToComplete.size());
                DishMachineConfig* d = k.h->curDMC.Get();
                // Until a counter is current and has begun a portion there is nothing to finish,
                // and onLine must not see a counter that is only half set up.
                if (!d || d->portionsStarted == 0) return false;
                // A new line is recognised by the count and not by the counter, since one order
                // can return to the same counter, as in donut, coffee, donut. The finished tally
                // starts again at 0 for the new line.
                if (started != line) {
                    line = started;
                    seen = d;
                    finished = 0;
                    if (onLine) onLine(line, *d);
                }
                // One SetCookedVar is given for each started portion: with portionsStarted at 2
                // and finished at 1 the second is due, and at 2 and 2 the poll waits. The tutorial
                // request stands for the camera having arrived.
                if (d == seen && !d->FinishedCookingVar && d->portionsStarted > finished &&
                    d->Tutorial()->showRequests > 0) {
                    ++finished;
                    d->SetCookedVar();
                }
                return false;
            },
            60 * 60);
        // A fatal assertion leaves Cook but not the test that called it, so the checks after a
        // failed Cook still run.
        ASSERT_TRUE(closed) << "the order never reached the collection area";
    }
};
}  // namespace

// The pair {3, 2} asks for two portions of variant 3. The callback runs as the line is set up,
// with the camera target already chosen but the tutorial not yet requested.
TEST_F(KitchenTest, OneDishLineWalksToItsCounterThenBillsThePreviewedPrices) {
    Cook({Line(DishCode::Cof, {{3, 2}})}, [&](int, DishMachineConfig& d) {
        EXPECT_EQ(&d, k.coffee);
        EXPECT_EQ(k.cc->curCamPos, CamPos::Coffee);
        EXPECT_EQ(d.Tutorial()->showRequests, 0) << "the tutorial waits for the camera";
    });
    EXPECT_EQ(k.coffee->Tutorial()->showRequests, 1);
    EXPECT_EQ(k.cc->curCamPos, CamPos::CollectionArea);
    // Caramel Cloud lists four ingredients and the coffee counter has four rows.
    EXPECT_EQ(k.h->lastBill, 2 * PreviewPrice(DishCode::Cof, 3, 4));
    // The previewed total equals the full bill here because the four rows cut nothing off the
    // combo.
    EXPECT_EQ(k.h->lastBill, k.g.content.OrderBill({Line(DishCode::Cof, {{3, 2}})}));
    EXPECT_TRUE(k.w().log.Contains(
        "We are finished with the dishes menu we needed to finish to serve the customer standing "
        "on window."));
    EXPECT_TRUE(k.w().log.Contains(fmt::format("the bill is {} coins", k.h->lastBill)));
    EXPECT_EQ(k.h->adRequests, 0);
}

// With no lines the handler has no counter to make current, so the order closes with curDMC empty
// and no portion started.
TEST_F(KitchenTest, AnOrderWithoutDishLinesGoesStraightToTheCollectionAreaWithNoBill) {
    Cook({});
    EXPECT_EQ(k.cc->curCamPos, CamPos::CollectionArea);
    EXPECT_EQ(k.h->lastBill, 0);
    EXPECT_FALSE(k.h->curDMC);
    EXPECT_EQ(k.donut->portionsStarted + k.coffee->portionsStarted, 0);
}

// Three lines bring no request, while four or five bring exactly one. The count is sampled as each
// line starts, which pins the moment as well as the number: 0, 0, 1, 1 for four lines.
TEST_F(KitchenTest, TheBetweenDishesAdIsAskedForOnceJustBeforeTheThirdLineOfLongOrders) {
    struct Case {
        int lines;
        int requests;
    };
    for (const Case c : {Case{3, 0}, Case{4, 1}, Case{5, 1}}) {
        // All cases share one scene, so requests from the previous order must be cleared.
        k.h->adRequests = 0;
        std::vector<OrderMenu> order;
        for (int i = 0; i < c.lines; ++i)
            order.push_back(i % 2 ? Line(DishCode::Cof, {{1, 1}}) : Line(DishCode::Don, {{1, 1}}));
        std::vector<int> requestsAtLine;
        Cook(order, [&](int, DishMachineConfig&) { requestsAtLine.push_back(k.h->adRequests); });
        // This has to be fatal, because the loop below indexes requestsAtLine up to c.lines.
        ASSERT_EQ(static_cast<int>(requestsAtLine.size()), c.lines);
        EXPECT_EQ(k.h->adRequests, c.requests) << c.lines << " lines";
        for (int i = 0; i < c.lines; ++i)
            EXPECT_EQ(requestsAtLine[static_cast<std::size_t>(i)], i >= 2 ? c.requests : 0)
                << c.lines << " lines, line " << i + 1;
        // Cook stops as soon as ordersClosed is above 0. Left at 1, the next case would end on its
        // first poll without cooking a line.
        k.h->ordersClosed = 0;
    }
}

TEST_F(KitchenTest, LeavingMidDishClearsTheKitchenAndTheNextLevelStartsClean) {
    k.oh->menuList = {Line(DishCode::Don, {{4, 1}}), Line(DishCode::Cof, {{1, 1}})};
    k.h->DealWithMenuOrders();
    // Waiting for the tutorial request means the player leaves with a portion under way, not
    // during the camera's move to the counter.
    ASSERT_TRUE(k.w().StepUntil([&] { return k.donut->Tutorial()->showRequests > 0; }, 600));
    ASSERT_TRUE(k.donut->SetDishVariant());
    // The handle turns empty when its node is destroyed, so it can be tested after leaving where a
    // raw pointer could not.
    Handle<Node> dish = k.donut->spawnedObj;
    ASSERT_TRUE(dish);
    k.gm->LetGoBtnPressed();
    k.w().StepSeconds(0.6f);
    EXPECT_FALSE(dish) << "the dish in preparation is destroyed";
    EXPECT_EQ(k.donut->Tutorial()->disableRequests, 1);
    for (DishMachineConfig* d : {k.donut, k.coffee})
        for (const auto& i : d->myIngredients)
            EXPECT_FALSE(i.myIngObj->activeSelf()) << ToString(d->myName) << " ingredient " << i.id;
    EXPECT_FALSE(k.donut->previewCanvas->activeSelf());
    // Five more seconds give a cooking routine that was still running time to show itself by
    // closing the order or starting the coffee line.
    k.w().StepSeconds(5.0f);
    EXPECT_EQ(k.h->ordersClosed, 0) << "the cooking routine was stopped";
    EXPECT_EQ(k.coffee->portionsStarted, 0) << "the coffee line never started";

    // The same scene takes a new order. A bill of just this one coffee shows that the price of the
    // abandoned donut was not carried over.
    Cook({Line(DishCode::Cof, {{1, 1}})});
    EXPECT_EQ(k.h->lastBill, PreviewPrice(DishCode::Cof, 1, 4));
    EXPECT_EQ(k.coffee->Tutorial()->showRequests, 1);
}

// --- one counter ---------------------------------------------------------------------------

TEST_F(KitchenTest, VariantsAreCookedInOrderOnePortionEachAndEveryPreviewIsPriced) {
    DishMachineConfig& d = *k.coffee;
    d.SetDishMachineVar(DishCode::Cof);
    d.AddOrderVarToQueue({{1, 1}, {2, 2}});
    std::vector<int> portions;
    std::vector<Handle<Node>> dishes;
    // Three portions are expected, and the limit of 5 ends the loop if the queue fails to finish.
    // The variant is read before SetCookedVar, which moves on to the next portion.
    for (int i = 0; i < 5 && !d.FinishedCookingVar; ++i) {
        portions.push_back(d.curCookingVar.varID);
        EXPECT_TRUE(d.previewCanvas->activeSelf());
        ASSERT_TRUE(d.SetDishVariant());
        EXPECT_EQ(d.spawnedDVC->myOrderCombo,
                  Dish(DishCode::Cof).FindVariant(portions.back())->ingCombo);
        dishes.push_back(d.spawnedObj);
        d.SetCookedVar();
    }
    k.w().Step();
    // The entries {1, 1} and {2, 2} unfold to variants 1, 2, 2, and the price holds one preview
    // for each of those three portions.
    EXPECT_EQ(portions, (std::vector<int>{1, 2, 2}));
    EXPECT_TRUE(d.FinishedCookingVar);
    EXPECT_FALSE(d.previewCanvas->activeSelf());
    EXPECT_EQ(d.cookedVarData, (std::vector<VarInfo>{{1, 1}, {2, 2}}));
    EXPECT_EQ(d.portionsStarted, 3);
    EXPECT_EQ(DishMachinesHandler::price,
              PreviewPrice(DishCode::Cof, 1, 4) + 2 * PreviewPrice(DishCode::Cof, 2, 4));
    for (const auto& dish : dishes) EXPECT_FALSE(dish) << "every finished dish leaves the counter";
}

// Two portions are enough, not three. The first finish creates the record for variant 1 and the
// second adds to it, giving {1, 2}, which covers both entries.
TEST_F(KitchenTest, AVariantListedTwiceSharesOneCount) {
    DishMachineConfig& d = *k.coffee;
    d.SetDishMachineVar(DishCode::Cof);
    d.AddOrderVarToQueue({{1, 1}, {1, 2}});
    int portions = 0;
    while (!d.FinishedCookingVar && portions < 5) {
        ++portions;
        d.SetCookedVar();
    }
    EXPECT_EQ(portions, 2);
    EXPECT_EQ(k.w().log.Count("Add the amount into the existing cooked dish variant."), 1);
    EXPECT_EQ(k.w().log.Count("Add the prepared dish to the cooking dishe variants list."), 1);
    EXPECT_EQ(d.cookedVarData, (std::vector<VarInfo>{{1, 2}}));
}

TEST_F(KitchenTest, AComboLongerThanThePreviewShowsAndPricesOnlyWhatFits) {
    // Rainbow Sprinkle is ring, vanilla glaze, sprinkles; the donut counter has two rows.
    DishMachineConfig& d = *k.donut;
    d.SetDishMachineVar(DishCode::Don);
    d.AddOrderVarToQueue({{4, 1}});
    // The price is already there though no portion has been finished: it is added when the preview
    // is filled.
    EXPECT_EQ(DishMachinesHandler::price, PreviewPrice(DishCode::Don, 4, 2));
    EXPECT_LT(DishMachinesHandler::price, k.g.content.OrderBill({Line(DishCode::Don, {{4, 1}})}));
    IngPreviewBar* row1 = d.ingPreBars[0].Get();
    IngPreviewBar* row2 = d.ingPreBars[1].Get();
    EXPECT_EQ(row1->ingName->text, "Ring Donut");
    EXPECT_EQ(row2->ingName->text, "Vanilla Glaze");
    EXPECT_FALSE(d.TickCompletedIng(5)) << "the sprinkles have no row";
    EXPECT_TRUE(d.TickCompletedIng(4));
    EXPECT_TRUE(row2->completionImg->activeSelf());
    EXPECT_FALSE(row1->completionImg->activeSelf());
    EXPECT_FALSE(d.TickCompletedIng(4)) << "a second tick of the same ingredient";
    EXPECT_TRUE(row2->completionImg->activeSelf());
    // Ingredient 5 is recorded although its tick returned false, because it belongs to the recipe
    // and merely lacks a row. The repeated tick of 4 adds no second entry.
    EXPECT_EQ(d.appliedIng, (std::vector<int>{5, 4}));
}

// Spare rows are hidden but not emptied, so a tick must be checked against the current recipe.
// Matching on row contents alone would accept ingredient 5 from the previous portion.
TEST_F(KitchenTest, ShortCombosHideTheSpareRowsWhichKeepTheirLastRecord) {
    DishMachineConfig& d = *k.coffee;
    d.SetDishMachineVar(DishCode::Cof);
    d.AddOrderVarToQueue({{3, 1}, {1, 1}});  // four ingredients, then two
    d.TickCompletedIng(1);
    d.SetCookedVar();
    EXPECT_TRUE(d.ingPreBars[1]->node()->activeSelf());
    EXPECT_FALSE(d.ingPreBars[0]->completionImg->activeSelf()) << "a new portion clears the ticks";
    EXPECT_FALSE(d.ingPreBars[2]->node()->activeSelf());
    EXPECT_FALSE(d.ingPreBars[3]->node()->activeSelf());
    EXPECT_EQ(d.ingPreBars[3]->myIngData.id, 5) << "the hidden row keeps the syrup";
    // The row is a left-over of the last recipe: the syrup is no step of this one.
    EXPECT_FALSE(d.TickCompletedIng(5));
    EXPECT_FALSE(d.ingPreBars[3]->completionImg->activeSelf());
    EXPECT_TRUE(d.appliedIng.empty()) << "nothing recorded for an ingredient off the recipe";
}

TEST_F(KitchenTest, OnlyIngredientsOfUnlockedVariantsAreShown) {
    // Position in the list gives the variant id, so ones in first and third place unlock variants
    // 1 and 3. This replaces the fixture's full unlock and must come before SetDishMachineVar,
    // which builds the unlocked lists.
    GameManager::SetDishPurchaseData("1,0,1,0,0,0,0", DishCode::Don);  // Sugar Ring, Choco Glaze
    DishMachineConfig& d = *k.donut;
    d.SetDishMachineVar(DishCode::Don);
    EXPECT_EQ(d.unlockVarIds, (std::vector<int>{1, 3}));
    EXPECT_EQ(d.unlockedIng, (std::vector<int>{1, 3}));
    for (const auto& i : d.myIngredients)
        EXPECT_EQ(i.myIngObj->activeSelf(), i.id == 1 || i.id == 3) << "ingredient " << i.id;
    EXPECT_TRUE(k.w().log.Contains("unlockdish varints count:- 2"));
}

TEST_F(KitchenTest, SlotItemsOfferedFollowTheComboOrEverythingUnlocked) {
    struct Case {
        bool showNonCombo;
        std::vector<int> offered;  // ids of the slot items put into slots 1, 2, 3
    };
    // The scripted shuffle draws 0 every time: [5, 6, 8] becomes [6, 8, 5], then [8, 5, 6].
    k.g.Script();
    DishMachineConfig& d = *k.donut;
    for (const Case& c : {Case{false, {5}}, Case{true, {8, 5, 6}}}) {
        d.showNonComboSlotItems = c.showNonCombo;
        d.SetDishMachineVar(DishCode::Don);
        d.AddOrderVarToQueue({{4, 1}});  // uses the sprinkles, not the coconut or the syrup
        std::vector<int> inSlots;
        // Slots form the outer loop so that inSlots comes out in slot order. The active check is
        // needed beside the parent check, as an item from the previous case may still hang under a
        // slot while hidden.
        for (const auto& slot : d.slots)
            for (const auto& i : d.slotItems)
                if (i.myIngObj->parent() == slot.Get() && i.myIngObj->activeSelf())
                    inSlots.push_back(i.id);
        EXPECT_EQ(inSlots, c.offered) << "showNonComboSlotItems " << c.showNonCombo;
        for (const auto& i : d.slotItems) {
            const bool offered =
                std::find(c.offered.begin(), c.offered.end(), i.id) != c.offered.end();
            EXPECT_EQ(i.myIngObj->activeSelf(), offered) << "slot item " << i.id;
            if (offered) {
                EXPECT_EQ(i.myIngObj->localPosition(), glm::vec3(0.0f)) << "sits at its slot";
            }
        }
    }
}

// The scripted source is installed before the set-up so that it would count a draw made there too.
// Having no slot items must not keep the preview from opening.
TEST_F(KitchenTest, ACounterWithoutSlotItemsDrawsNothing) {
    ScriptedRandom& r = k.g.Script();
    k.coffee->SetDishMachineVar(DishCode::Cof);
    k.coffee->AddOrderVarToQueue({{1, 1}});
    EXPECT_TRUE(k.coffee->slotItems.empty());
    EXPECT_EQ(r.intDraws, 0);
    EXPECT_TRUE(k.coffee->previewCanvas->activeSelf());
}

// The counter reports itself finished without a SetCookedVar call, so whoever waits on the flag is
// not held up by an empty list.
TEST_F(KitchenTest, AnEmptyVariantListIsDoneAtOnce) {
    DishMachineConfig& d = *k.donut;
    d.SetDishMachineVar(DishCode::Don);
    d.AddOrderVarToQueue({});
    EXPECT_TRUE(d.FinishedCookingVar);
    EXPECT_FALSE(d.previewCanvas->activeSelf());
    EXPECT_FALSE(d.spawnedObj);
    EXPECT_EQ(d.portionsStarted, 0);
    EXPECT_EQ(DishMachinesHandler::price, 0);
}

TEST_F(KitchenTest, ADishIsSpawnedOncePerPortionAndOnlyWithATemplate) {
    DishMachineConfig& d = *k.donut;
    d.SetDishMachineVar(DishCode::Don);
    d.AddOrderVarToQueue({{2, 1}});
    ASSERT_TRUE(d.SetDishVariant());
    EXPECT_EQ(d.spawnedObj->parent(), d.spawnPoint.Get());
    EXPECT_FALSE(d.SetDishVariant()) << "the portion has its dish";
    // The dish looks up the handler's current counter during its own step, so curDMC must be set
    // before the frame runs.
    k.h->curDMC = &d;
    k.w().Step();
    EXPECT_EQ(d.spawnedDVC->thisVarDMC.Get(), &d) << "the dish finds the counter in use";
    d.SetCookedVar();
    // The earlier portion is closed first, so the refusal that follows comes from the empty
    // template and not from a dish already on the counter.
    d.dishVarPrefab = {};
    d.AddOrderVarToQueue({{1, 1}});
    EXPECT_FALSE(d.SetDishVariant());
    EXPECT_TRUE(k.w().log.Contains("Please assign the prefab referance to Dish var Prefab"));
}
