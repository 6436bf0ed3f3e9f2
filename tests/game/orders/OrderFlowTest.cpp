/*
 * Drives the order screen by pressing its buttons and reading back cards, ticks and the Next
 * button. A dish line yields menu cards, one per variant of the dish, and order cards, one per
 * ordered variant the dish has. Plus and minus on a menu card change its amount, a matching amount
 * ticks the order card, and Next opens once each order card is ticked. Most tests show one line
 * directly through the order menu, while the multi-line test goes through the handler that
 * presents lines in turn.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/SharedPref.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/orders/MenuItemConfig.h"
#include "game/orders/OrderItemConfig.h"
#include "support/FlowScene.h"

namespace {
// Loads the whole scene anew for each test; the fatal assert in SetUp keeps a test body from
// running on a scene that failed to load.
struct OrderScreen : ::testing::Test {
    FlowScene f;
    void SetUp() override { ASSERT_TRUE(f.Load()); }

    // Shows one dish line, as the presentation routine does.
    void Show(DishCode dish, std::vector<VarInfo> wanted, int level = 50) {
        OrderMenu m;
        m.myCode = dish;
        // The machine's enum value is taken as the dish's value plus one, so the two enums have to
        // stay in step.
        m.elementName = ToString(static_cast<MachineName>(static_cast<int>(dish) + 1));
        m.orderedVariants = std::move(wanted);
        const DishData* table = f.g.content.FindDish(dish);
        // A dish absent from the content is shown with an empty variant list instead of
        // dereferencing null. The default level of 50 is for tests that don't look at locking.
        f.om->SetOrderMenu(m, table ? table->myVarData : std::vector<VData>{}, level);
    }
    // Finds the menu card for a variant id by scanning the holder list, passing over handles whose
    // node is gone. Returns null if no card has that id, so callers that aren't sure of the id
    // assert on it first.
    MenuItemConfig* Card(int varId) {
        for (auto& h : f.om->menuBarHolder)
            if (Node* n = h.Get())
                if (auto* c = n->GetComponent<MenuItemConfig>(); c && c->myInfo.varID == varId)
                    return c;
        return nullptr;
    }
    // Reads the order from the scene's child list, which is what the player sees, rather than from
    // menuBarHolder. Hidden children and those without a card are left out.
    std::vector<int> MenuOrder() {
        std::vector<int> ids;
        Node* content = f.Find("UI/OrderScreen/OrderCanvas/Scroll/Content");
        for (std::size_t i = 0; i < content->childCount(); ++i)
            if (auto* c = content->GetChild(i)->GetComponent<MenuItemConfig>();
                c && content->GetChild(i)->activeSelf())
                ids.push_back(c->myInfo.varID);
        return ids;
    }
    bool NextUsable() { return f.om->nextBtn->IsInteractable(); }
    // Dereferences the lookup unchecked, so the dish has to exist in the content.
    int VariantCount(DishCode d) {
        return static_cast<int>(f.g.content.FindDish(d)->myVarData.size());
    }
};
}  // namespace

TEST_F(OrderScreen, CountsUpToTheOrderThenTicksAndLocks) {
    Show(DishCode::Don, {{1, 2}});
    MenuItemConfig* c = Card(1);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(f.om->objItemConf.size(), 1u);
    OrderItemConfig* o = f.om->objItemConf[0].Get();
    EXPECT_FALSE(o->tickImg->activeSelf());
    c->PlusBtnPressed();
    EXPECT_EQ(c->myInfo.amount, 1);
    EXPECT_FALSE(o->tickImg->activeSelf());
    c->PlusBtnPressed();
    EXPECT_TRUE(o->tickImg->activeSelf());
    // Reaching the ordered amount locks both buttons, so a finished card can't be counted past the
    // order or back down.
    EXPECT_FALSE(c->plus->IsInteractable());
    EXPECT_FALSE(c->minus->IsInteractable());
    EXPECT_TRUE(NextUsable());
    EXPECT_TRUE(f.w().log.Contains("Required items are mached"));
    EXPECT_EQ(c->selectedAmount->text, "2");
}

TEST_F(OrderScreen, MinusNeverGoesBelowZeroAndPlusStopsAtEleven) {
    // Twelve is one more than the cap, so the card never matches its order and its buttons stay
    // live for all the presses below.
    Show(DishCode::Don, {{1, 12}});
    MenuItemConfig* c = Card(1);
    c->MinusBtnPressed();
    EXPECT_EQ(c->myInfo.amount, 0);
    EXPECT_EQ(c->selectedAmount->text, "0");
    for (int i = 0; i < 20; ++i) c->PlusBtnPressed();
    EXPECT_EQ(c->myInfo.amount, kMaxAmount);
    EXPECT_FALSE(f.om->objItemConf[0]->tickImg->activeSelf()) << "12 can never be reached";
    EXPECT_FALSE(NextUsable());
    // The amount stops at the cap itself: twenty presses leave 11, and one minus gives 10 straight
    // away, with no surplus presses to undo.
    c->MinusBtnPressed();
    EXPECT_EQ(c->myInfo.amount, 10);
}

TEST_F(OrderScreen, PlusOnAVariantNotOrderedFlashesTheCross) {
    Show(DishCode::Don, {{1, 1}});
    MenuItemConfig* other = Card(2);
    ASSERT_NE(other, nullptr);
    f.g.audio()->ClearCalls();
    other->PlusBtnPressed();
    EXPECT_EQ(other->myInfo.amount, 0);
    EXPECT_TRUE(other->crossIcon->activeSelf());
    EXPECT_FALSE(other->plus->IsInteractable()) << "presses are ignored while the cross shows";
    EXPECT_EQ(f.g.audio()->Count("play clip=error"), 1);
    // The two waits bracket the flash: the cross is still up after 0.36 seconds and gone by 0.41.
    f.w().StepSeconds(0.36f);
    EXPECT_TRUE(other->crossIcon->activeSelf());
    f.w().StepSeconds(0.05f);
    EXPECT_FALSE(other->crossIcon->activeSelf());
    EXPECT_TRUE(other->plus->IsInteractable());
    EXPECT_EQ(other->myInfo.amount, 0);
}

TEST_F(OrderScreen, BuildsACardPerVariantAndAnOrderCardPerOrderedOne) {
    Show(DishCode::Cof, {{3, 1}, {1, 2}});
    EXPECT_EQ(static_cast<int>(f.om->menuBarHolder.size()), VariantCount(DishCode::Cof));
    ASSERT_EQ(f.om->objItemConf.size(), 2u);
    // Order cards follow the dish's variant order, not the line's.
    EXPECT_EQ(f.om->objItemConf[0]->myData.varID, 1);
    EXPECT_EQ(f.om->objItemConf[1]->myData.varID, 3);
    // Variant 1 needs two presses and variant 3 one, so after these two just one of the order
    // cards is ticked.
    Card(1)->PlusBtnPressed();
    Card(1)->PlusBtnPressed();
    EXPECT_FALSE(NextUsable()) << "one of two ticks";
    Card(3)->PlusBtnPressed();
    EXPECT_TRUE(NextUsable());
    // Next records the line as collected and disables itself; showing another line clears that
    // record but leaves the button disabled until the new line is matched.
    f.om->NextBtnClicked();
    EXPECT_TRUE(f.om->OrderCollected);
    EXPECT_FALSE(NextUsable());
    Show(DishCode::Don, {{1, 1}});
    EXPECT_FALSE(NextUsable()) << "a new line does not enable Next by itself";
    EXPECT_FALSE(f.om->OrderCollected);
}

TEST_F(OrderScreen, LockedVariantsAreShownLockedAndUnlockedOnesComeFirstReversed) {
    const auto& vars = f.g.content.FindDish(DishCode::Don)->myVarData;
    ASSERT_GE(vars.size(), 4u);
    for (std::size_t unlocked = 1; unlocked <= vars.size(); ++unlocked) {
        // This relies on unlock levels rising strictly from one variant to the next; two variants
        // sharing a level would unlock together and upset the expected order.
        const int level = vars[unlocked - 1].unlockLevel;  // exactly unlocks variants 1..unlocked
        Show(DishCode::Don, {{1, 1}}, level);
        f.w().Step();  // the old cards go at the end of the frame
        std::vector<int> expected;
        // With four variants and three unlocked, this gives third, second, first, and the next
        // loop adds the fourth. The decrement inside the condition lets the unsigned index reach 0
        // without wrapping.
        for (std::size_t i = unlocked; i-- > 0;) expected.push_back(vars[i].id);
        for (std::size_t i = unlocked; i < vars.size(); ++i) expected.push_back(vars[i].id);
        EXPECT_EQ(MenuOrder(), expected) << "level " << level;
        for (const VData& v : vars) {
            MenuItemConfig* c = Card(v.id);
            const bool locked = level < v.unlockLevel;
            EXPECT_EQ(c->lockedView->activeSelf(), locked) << v.name << " at level " << level;
            EXPECT_EQ(c->varName->text, locked ? "" : v.name);
            EXPECT_TRUE(c->plus->IsInteractable()) << "locked cards keep their buttons";
            if (locked) {
                EXPECT_EQ(c->unlockLevelTxt->text,
                          "Unlocks at level " + std::to_string(v.unlockLevel));
            }
        }
    }
}

TEST_F(OrderScreen, AVariantMissingFromTheDishGetsNoOrderCard) {
    Show(DishCode::Don, {{99, 1}});
    // With no order card there is nothing to tick, and an empty list must not count as a finished
    // order, so Next stays disabled.
    EXPECT_TRUE(f.om->objItemConf.empty());
    EXPECT_FALSE(NextUsable());
}

TEST_F(OrderScreen, MultiLineOrderIsPresentedInOrderAndHandedOverAfterTheLast) {
    std::vector<OrderMenu> order;
    for (DishCode d : {DishCode::Don, DishCode::Cof, DishCode::Bak}) {
        OrderMenu m;
        m.myCode = d;
        m.orderedVariants = {{1, 1}};
        order.push_back(m);
    }
    // The flag is static and cleared here so that finding it true at the end shows the hand-over
    // set it.
    InteractionHandler::AllowInteraction = false;
    f.oh->ShowDishMenu(order, 50);
    for (std::size_t line = 0; line < order.size(); ++line) {
        EXPECT_EQ(f.om->myCurOrderMenu.myCode, order[line].myCode) << line;
        EXPECT_EQ(f.oh->linesPresented, static_cast<int>(line + 1));
        EXPECT_EQ(f.oh->dishCountTxt->text, "Dish " + std::to_string(line + 1) + " of 3");
        EXPECT_FALSE(f.oh->orderComplete);
        Card(1)->PlusBtnPressed();
        f.om->NextBtnClicked();
        // The routine presenting the lines needs frames to notice the collected line and show the
        // next one, which the top of the loop then checks.
        f.w().Step(2);
    }
    EXPECT_TRUE(f.oh->orderComplete);
    EXPECT_TRUE(InteractionHandler::AllowInteraction);
    EXPECT_TRUE(f.Find("UI/OrderTaken")->activeSelf());
    EXPECT_TRUE(f.w().log.Contains("Reaching here means the order menu is completed"));
}

TEST_F(OrderScreen, ButtonsAreBoundToTheCardWhenItIsMade) {
    // Three are ordered so that two presses don't complete the line, which would lock the buttons
    // before the minus.
    Show(DishCode::Don, {{1, 3}});
    MenuItemConfig* c = Card(1);
    c->plus->onClick.Invoke();
    c->plus->onClick.Invoke();
    c->minus->onClick.Invoke();
    EXPECT_EQ(c->myInfo.amount, 1);
}
