// The dish being assembled: completion and the hand-back, the serve tap, layers, the glaze
// and cup fills, layered toppings and the cream, on the assembly fixture's dish.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "game/kitchen/CheckPointTopping.h"
#include "game/progression/TutorialManager.h"
#include "support/AssemblyScene.h"

namespace {

const glm::vec3 kSlot{1.5f, 0.1f, 0.0f};

// An order with a single entry counts as ready before anything is dropped, so readiness alone must
// not hand the dish over. The piece let go in the dish starts the wait, and the counter hears of
// it half a second later.
TEST(DishAssembly, AOneEntryComboIsHandedOverHalfASecondAfterAnyStep) {
    AssemblyScene s(MachineName::BakeryCounter);  // where a piece in the dish is a step
    ASSERT_TRUE(s.Ok());
    s.Order({12});
    EXPECT_TRUE(s.dish->IsDishReady());
    s.Press("Slot");
    s.GlideOver(kSlot, {0.0f, 0.1f, -0.2f}, 30);
    s.Release();
    // 0.45 s and then 0.1 s more make 0.55 s, so the two checks stand on either side of the half
    // second.
    s.w().StepSeconds(0.45f);
    EXPECT_EQ(s.dish->cookedReports, 0);
    s.w().StepSeconds(0.1f);
    EXPECT_EQ(s.dish->cookedReports, 1);
    EXPECT_TRUE(s.counter->FinishedCookingVar) << "the counter took the report";
}

// DoneWithIng adds to the count even when the combo is already full. With two entries and a count
// forced to 2 it gives 3, which no longer matches the combo, so no report follows within a full
// second.
TEST(DishAssembly, AStepCountedPastTheComboHandsNothingOver) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    s.Order({1, 2});
    s.dish->appliedIngCount = 2;
    s.dish->DoneWithIng();
    s.w().StepSeconds(1.0f);
    EXPECT_EQ(s.dish->appliedIngCount, 3);
    EXPECT_EQ(s.dish->cookedReports, 0);
}

// At the wrap counter the last step arms the dish instead of reporting it: readytoServe and the
// box's collider are on, and the report waits for a tap. Both early cases are covered, a tap
// before the dish is ready and a ready dish without a tap.
TEST(DishAssembly, AWrapWaitsForOneServeTapAndASecondTapDoesNothing) {
    AssemblyScene s(MachineName::WrapCounter);
    ASSERT_TRUE(s.Ok());
    auto* tap = s.Get<Collider>("Dish/Box");
    s.Order({1, 2});
    // One of two entries is applied, so the DoneWithIng further down is the step that completes
    // the combo.
    s.dish->appliedIngCount = 1;
    s.Tap("Dish");
    EXPECT_EQ(s.dish->cookedReports, 0) << "not ready: the tap is refused";
    s.dish->DoneWithIng();
    s.w().StepSeconds(0.6f);
    EXPECT_TRUE(s.dish->readytoServe);
    EXPECT_TRUE(tap->enabled());
    EXPECT_EQ(TutorialManager::tutId, 10);
    EXPECT_TRUE(s.w().log.Contains("This here is the wrap"));
    EXPECT_EQ(s.dish->cookedReports, 0) << "waits for the player's tap";
    s.Tap("Dish");
    EXPECT_EQ(s.dish->cookedReports, 1);
    EXPECT_EQ(s.dish->sendVal, 1);
    EXPECT_FALSE(tap->enabled());
    // The flag and the collider are both forced on, so neither of them can be what holds back a
    // second report.
    s.dish->readytoServe = true;
    tap->SetEnabled(true);  // even with the box tappable again, the dish is gone once
    s.Tap("Dish");
    EXPECT_EQ(s.dish->cookedReports, 1);
    // These statics outlive the scene, and finishing the wrap left tutId at 10. Without the reset
    // a later test in the same process would start with that tutorial set.
    TutorialManager::tutId = 0;
    TutorialManager::canShowTut = false;
}

// Closing a layer counts a step, but not while the layer is empty. The first call leaves layer and
// count at 0; once Ing2 lies in Layer0 the same call moves on to layer 1 and counts 1.
TEST(DishAssembly, LayersTakeIngredientsAndAnEmptyLayerPointIsNotClosed) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    s.dish->IncreaseCurLayer();
    EXPECT_EQ(s.dish->currentLayer, 0);
    EXPECT_EQ(s.dish->appliedIngCount, 0);
    s.dish->SetPrefabinLayer(2, true);
    Node* glaze = s.Find("Dish/Layer0/Ing2");
    ASSERT_NE(glaze, nullptr);
    EXPECT_TRUE(glaze->activeSelf());
    // The glaze goes in active but with alpha 0, ready for FillOuColor to fade it in.
    EXPECT_EQ(s.dish->colornew.a, 0.0f);
    s.dish->IncreaseCurLayer();
    EXPECT_EQ(s.dish->currentLayer, 1);
    EXPECT_EQ(s.dish->appliedIngCount, 1);
    s.dish->SetPrefabinLayer(3, false);
    // Layer1 is the last layer, so this call has no further one to open.
    s.dish->IncreaseCurLayer();
    s.dish->SetPrefabinLayer(5, false);  // past the last layer: into the last one
    EXPECT_TRUE(s.w().log.Contains("Error ???"));
    EXPECT_NE(s.Find("Dish/Layer1/Ing5"), nullptr);
}

TEST(DishAssembly, TheGlazeFadesInOverTenSecondsAndSaysSoOneFrameLater) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    s.dish->SetPrefabinLayer(2, true);
    int frames = 0;
    // The fill is asked before the frame is stepped, so frames counts the calls that returned
    // false. The cap of 2000 ends the loop if the fade never finishes.
    while (!s.dish->FillOuColor() && frames < 2000) {
        s.w().Step();
        ++frames;
    }
    // 0.1 alpha a second: the 600th frame carries it to 1, the next call reports it.
    EXPECT_NEAR(frames, 601, 1);
    EXPECT_GE(s.Find("Dish/Layer0/Ing2")->mesh.color.a, 1.0f);
}

// kind is the number handed to FillCupGlass, and colour is what the drink must show once the cup
// is full. Kinds 3 and 7 share one colour.
struct CoffeeCase {
    int kind;
    glm::vec4 colour;
};

// FillCupGlass is called once a frame, as a held button would do, and returns true when the cup is
// full. The cup's own mesh is tinted on the way and gets its colour back at the end, while the
// drink and the lid keep theirs.
TEST(DishAssembly, TheCupFillsInTwoSecondsWithTheColourOfItsCoffee) {
    const CoffeeCase cases[] = {
        {2, {0.2735849f, 0.2351389f, 0.2026077f, 1}},
        {11, {0.735849f, 0.3487798f, 0.1006586f, 1}},
        {3, {0.4f, 0.1490196f, 0.07843138f, 1}},
        {7, {0.4f, 0.1490196f, 0.07843138f, 1}},
    };
    for (const CoffeeCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new scene for each coffee, so no fill carries over from the case before.
        AssemblyScene s(MachineName::CoffeeCounter);
        ASSERT_TRUE(s.Ok());
        Node* cup = s.Find("Dish/Plate");
        const glm::vec4 before = cup->mesh.color;
        int calls = 0;
        bool full = false;
        while (!(full = s.dish->FillCupGlass(c.kind)) && calls < 500) {
            ++calls;
            s.w().Step();
            // Call 60 is one second in, halfway through the pour.
            if (calls == 60) {
                EXPECT_NE(cup->mesh.color, before) << "tinted while pouring";
            }
        }
        EXPECT_NEAR(calls, 120, 1) << "false for the first two seconds";
        EXPECT_EQ(s.Find("Dish/Ing0")->mesh.color, c.colour) << "the drink";
        EXPECT_EQ(cup->mesh.color, before) << "the cup's own colour is back";
        EXPECT_NE(s.Find("Dish/Ing4")->mesh.color, glm::vec4(1.0f)) << "the lid took the pour";
    }
}

struct SyrupCase {
    int syrup;
    const char* group;
};

// EnableLayeredTopping takes no argument: it finds the syrup in the order and keeps the matching
// group in syrupTopApply. Syrups 10 and 11 share Ing8, so the groups are not one to one with the
// syrups.
TEST(DishAssembly, CoffeeSyrupsRevealTheirOwnToppingGroup) {
    const SyrupCase cases[] = {{5, "Ing2"}, {6, "Ing3"},  {7, "Ing5"}, {8, "Ing6"},
                               {9, "Ing7"}, {10, "Ing8"}, {11, "Ing8"}};
    for (const SyrupCase& c : cases) {
        SCOPED_TRACE(c.syrup);
        AssemblyScene s(MachineName::CoffeeCounter);
        ASSERT_TRUE(s.Ok());
        s.Order({1, 2, 4, c.syrup});
        s.dish->EnableLayeredTopping();
        EXPECT_EQ(s.dish->syrupTopApply.Get(), s.Find(std::string("Dish/") + c.group));
        EXPECT_TRUE(s.dish->syrupTopApply->activeSelf());
    }
}

// perChild is the time in seconds between one child of the group showing and the next, which
// depends on the counter.
struct ToppingTiming {
    MachineName counter;
    float perChild;
};

TEST(DishAssembly, LayeredToppingsShowChildByChildThenCountOneStep) {
    for (const ToppingTiming& t : {ToppingTiming{MachineName::DonutCounter, 0.1482f},
                                   ToppingTiming{MachineName::CoffeeCounter, 0.3f}}) {
        SCOPED_TRACE(t.perChild);
        AssemblyScene s(t.counter);
        ASSERT_TRUE(s.Ok());
        // Two syrups are ordered, 8 and 9. The group expected below is Ing6, which belongs to 8,
        // and not Ing7, which belongs to 9.
        s.Order({1, 2, 4, 8, 9});
        s.dish->EnableLayeredTopping();
        Node* group = s.Find("Dish/Ing6");
        ASSERT_EQ(group, s.dish->syrupTopApply.Get());
        // After 4.5 intervals four children show, indices 0 to 3, and nothing is counted yet.
        // Another 0.6 makes 5.1 intervals, enough for the fifth and last child and the step that
        // comes with it.
        s.w().StepSeconds(t.perChild * 4.5f);
        EXPECT_EQ(s.dish->childIndex, 4);
        EXPECT_TRUE(group->GetChild(3)->activeSelf());
        EXPECT_FALSE(group->GetChild(4)->activeSelf());
        EXPECT_EQ(s.dish->appliedIngCount, 0);
        s.w().StepSeconds(t.perChild * 0.6f);
        EXPECT_EQ(s.dish->childIndex, 5);
        EXPECT_EQ(s.dish->appliedIngCount, 1) << "one step when the last child shows";
        // Again on the same dish: the same group, nothing left to show, no step.
        s.dish->EnableLayeredTopping();
        s.w().StepSeconds(1.0f);
        EXPECT_EQ(s.dish->appliedIngCount, 1);
    }
}

// The cream routine shows Ing1 at once, ticks ingredient 4 later and counts the step after the
// tick. That tick is also what keeps a second run from counting again.
TEST(DishAssembly, CreamShowsPlaysAndCountsOnceTicked) {
    AssemblyScene s(MachineName::CoffeeCounter);
    ASSERT_TRUE(s.Ok());
    s.Order({1, 2, 4});
    s.dish->StartRoutine(s.dish->PlayWipeCreamFill());
    s.w().Step(2);
    EXPECT_TRUE(s.Find("Dish/Ing1")->activeSelf());
    // Two frames and 1.25 s come to about 1.28 s, still before the tick; 0.1 s more is past it.
    s.w().StepSeconds(1.25f);
    EXPECT_FALSE(s.Ticked(4));
    s.w().StepSeconds(0.1f);
    EXPECT_TRUE(s.Ticked(4));
    // The logged amount is still 0 although the tick is there, since the count rises afterwards.
    EXPECT_TRUE(s.w().log.Contains("Amount applied is :- 0"));
    s.w().StepSeconds(0.6f);
    EXPECT_EQ(s.dish->appliedIngCount, 1);
    // Ticked already: a second cream counts nothing.
    s.dish->StartRoutine(s.dish->PlayWipeCreamFill());
    s.w().StepSeconds(2.0f);
    EXPECT_EQ(s.dish->appliedIngCount, 1);
}

TEST(DishAssembly, WrapsAndPizzasShowTheirBoxOnArrivalOthersStayAsTheyAre) {
    for (MachineName at :
         {MachineName::WrapCounter, MachineName::PizzaCounter, MachineName::DonutCounter}) {
        AssemblyScene s(at);
        ASSERT_TRUE(s.Ok());
        // Whatever the scene logged while it was set up must not pass for the request to play.
        s.w().log.Clear();
        s.dish->ChangeAppearance();
        // The fixture's box has no controller: asking it to play shows up in the log.
        const bool asked = s.w().log.Contains("EnableBox");
        EXPECT_EQ(asked, at != MachineName::DonutCounter) << ToString(at);
    }
}

}  // namespace

namespace {

// CheckPTApply keeps running until the spots in cptList have their topping, then counts a single
// step for all three.
TEST(DishAssembly, TheToppingStepWaitsForEverySpotSwitchedOnAtCreation) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    ASSERT_EQ(s.dish->cptList.size(), 3u);
    s.Order({1, 2, 5});
    s.dish->StartRoutine(s.dish->CheckPTApply());
    // Spot2 is left out, so the bare spot lies in the middle of the list and a check of the first
    // or last spot alone would not find it.
    for (const char* spot : {"Spot1", "Spot3"})
        s.Get<CheckPointTopping>(std::string("Dish/Spots/") + spot)->DropThisToping(5);
    s.w().StepSeconds(1.0f);
    EXPECT_EQ(s.dish->appliedIngCount, 0) << "one spot is still bare";
    s.Get<CheckPointTopping>("Dish/Spots/Spot2")->DropThisToping(5);
    s.w().StepSeconds(0.1f);
    EXPECT_EQ(s.dish->appliedIngCount, 1);
}

}  // namespace
