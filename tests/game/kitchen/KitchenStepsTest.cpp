// The counters' per-dish steps on the shipped kitchen: the edge cases of their flags, waits and
// snaps, each shown on the counter that has it.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Autoplay.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "game/core/GameManager.h"
#include "game/core/GameProgress.h"
#include "game/kitchen/BottleHandler.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/kitchen/DishVariantConfig.h"
#include "game/kitchen/IngPreviewBar.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/presentation/CameraController.h"
#include "game/progression/TutorialManager.h"
#include "support/KitchenScene.h"

namespace {
// Fixture for the counters on the real kitchen scene. A test gets its own GameWorld, asks Portion
// for a counter with an order queued, then calls the counter's methods directly or lets the bot
// send the pointer events, and reads progress from Dish, Cooked and the log. Time passes only when
// the test steps the world, so waits can be checked to within a few frames.
struct Steps : ::testing::Test {
    GameWorld g;
    DishMachinesHandler* handler = nullptr;

    // The handler is read after the scene has loaded, because the instance comes from that scene.
    // A failed assertion here keeps the test body from running, so the tests use handler without a
    // null check.
    void SetUp() override {
        GameWorld::BuyEveryVariant();
        ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
        handler = DishMachinesHandler::instance;
        ASSERT_NE(handler, nullptr);
        g.w().Step();
    }
    // The tutorial fields and AllowInteraction are static and outlive the GameWorld. gtest calls
    // this after a failed assertion in the body too, so a broken test does not leave a running
    // tutorial to the next one.
    void TearDown() override {
        TutorialManager::isTutRunning = false;
        TutorialManager::showNext = false;
        TutorialManager::tutId = 0;
        TutorialManager::tutPhaseIndex = 0;
        InteractionHandler::AllowInteraction = false;
    }
    // A counter set up for one portion of a variant, as the handler leaves it.
    DishMachineConfig* Portion(MachineName at, DishCode code, int varId, int amount = 1) {
        // No dish exists after this call; PlaceBaseIngredient or IngSelectAsVar brings it. The
        // result is null when the handler has no such counter.
        DishMachineConfig* c = handler->GetMyDishMachine(at);
        if (!c) return nullptr;
        handler->curDMC = c;
        c->SetDishMachineVar(code);
        c->AddOrderVarToQueue({VarInfo{varId, amount}});
        return c;
    }
    // Null until the counter has spawned a dish, which some tests rely on to show that a tap was
    // refused.
    DishVariantConfig* Dish(DishMachineConfig* c) { return c->spawnedDVC.Get(); }
    // Looks for the text inside any line the log still holds, so a line from an earlier step of
    // the same test matches as well.
    bool Logged(const std::string& text) {
        for (const LogLine& l : g.w().log.Lines())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }
    // The slot object of the first ingredient with this id, or null when the counter has none.
    Node* Ing(DishMachineConfig* c, int id) {
        for (const auto& i : c->myIngredients)
            if (i.id == id) return i.myIngObj.Get();
        return nullptr;
    }
    // Cooked portions of the line so far.
    int Cooked(DishMachineConfig* c) {
        // Entries carry an amount, so the portions are summed; the number of entries could be
        // lower than the number of portions.
        int n = 0;
        for (const VarInfo& v : c->cookedVarData) n += v.amount;
        return n;
    }
};

// One moment of a tutorial at which the base is tapped. Tutorials 1, 3 and 9 ask for the base at
// phase 2, tutorials 2 and 8 at phase 1.
struct TutCase {
    int tutId, phase;
    bool advances;  // showNext set and the base step taken
};

// A tap at the wrong phase still spawns the dish but counts no step and leaves canMoveToWrapPoint
// off, so the portion does not advance. The same tutorial at the right and at the wrong phase,
// such as 1 at 2 and 1 at 1, shows that both numbers are checked.
TEST_F(Steps, BaseTapDuringATutorialAdvancesOnlyAtTheStepThatAsksForIt) {
    const TutCase cases[] = {{1, 2, true}, {3, 2, true},  {9, 2, true},  {2, 1, true},
                             {8, 1, true}, {1, 1, false}, {3, 3, false}, {4, 1, false}};
    for (const TutCase& t : cases) {
        DishMachineConfig* c = Portion(MachineName::PizzaCounter, DishCode::Piz, 1);
        ASSERT_NE(c, nullptr);
        // Set before the tap, since PlaceBaseIngredient reads the tutorial's state during the
        // call. showNext is cleared because the case before may have left it true.
        TutorialManager::isTutRunning = true;
        TutorialManager::tutId = t.tutId;
        TutorialManager::tutPhaseIndex = t.phase;
        TutorialManager::showNext = false;
        c->PlaceBaseIngredient();
        SCOPED_TRACE(testing::Message() << "tut " << t.tutId << " phase " << t.phase);
        ASSERT_NE(Dish(c), nullptr) << "the dish is spawned either way";
        EXPECT_EQ(TutorialManager::showNext, t.advances);
        EXPECT_EQ(Dish(c)->appliedIngCount, t.advances ? 1 : 0);
        EXPECT_EQ(c->canMoveToWrapPoint, t.advances);
        // The tutorial event goes out once per tutorial, from its first base tap.
        const std::string sent = "TUT ana = Curent_Tutorial = " + std::to_string(t.tutId) +
                                 " , Phase_Number =" + std::to_string(t.phase);
        // The range runs from the first case up to, but not including, the current one, which
        // works because t refers into the array itself. For {1, 1} it finds the earlier {1, 2}, so
        // no event is expected; the text holds the phase, so the older line cannot match by
        // mistake.
        const bool first =
            std::none_of(&cases[0], &t, [&](const TutCase& o) { return o.tutId == t.tutId; });
        EXPECT_EQ(Logged(sent), first);
        // The dish and the counter's state are cleared before the next case, which would otherwise
        // begin with a dish already standing there.
        Destroy(c->spawnedObj.Get());
        c->ResetMachine();
        g.w().Step();
    }
}

// The combo holds the base alone, so placing it completes the dish and starts the wait to be
// served. Asking for a topping meanwhile is refused with a log line and does not hold up the
// serving.
TEST_F(Steps, APlainDonutIsServedOneAndAHalfSecondsAfterItsBaseAndNeedsNoTopping) {
    DishMachineConfig* c = Portion(MachineName::DonutCounter, DishCode::Don, 1);  // [1]
    c->PlaceBaseIngredient();
    ASSERT_NE(Dish(c), nullptr);
    c->SelectDonutTopping();
    EXPECT_TRUE(Logged("No Topping is needed since the dish order doesnt require the topping"));
    EXPECT_TRUE(c->isrotating);
    EXPECT_FALSE(c->toppingSelected);
    // 1.4 s and 0.15 s more make 1.55 s, so the checks enclose the 1.5 s wait.
    g.w().StepSeconds(1.4f);
    EXPECT_EQ(Cooked(c), 0) << "not before 1.5 s";
    g.w().StepSeconds(0.15f);
    EXPECT_EQ(Cooked(c), 1);
    EXPECT_TRUE(c->FinishedCookingVar);
}

// SelectDonutTopping takes the glaze from the order and turns the funnel to it; ApplyTopping then
// pours for as long as it is called frame after frame. The glaze counts as a step when
// isColorFilled comes on.
TEST_F(Steps, TheToppingChoiceTurnsTheFunnelToTheOrderedGlazeAndAHeldPourGlazesTheDonut) {
    DishMachineConfig* c = Portion(MachineName::DonutCounter, DishCode::Don, 3);  // [1, 3]
    c->PlaceBaseIngredient();
    c->SelectDonutTopping();
    ASSERT_TRUE(c->toppingSelected);
    EXPECT_EQ(c->selectedIng, 3);
    Animator* funnel = c->dishAnimators[0].Get();
    ASSERT_NE(funnel, nullptr);
    EXPECT_EQ(funnel->GetCurrentStateName(), "RotateTo3");
    c->SelectDonutTopping();  // a second choice changes nothing
    EXPECT_EQ(c->selectedIng, 3);
    int frames = 0;
    // One call a frame stands for the held button. The limit of 600 frames, ten seconds, keeps a
    // pour that never ends from hanging the test.
    while (!c->isColorFilled && frames < 600) {
        c->ApplyTopping();
        g.w().Step();
        ++frames;
        // By the fifth frame the pour is under way, so flowon must be set; after the loop it must
        // be off again without any release of the button.
        if (frames == 5) {
            EXPECT_TRUE(funnel->GetBool("flowon"));
        }
    }
    ASSERT_TRUE(c->isColorFilled);
    EXPECT_FALSE(funnel->GetBool("flowon"));
    // One for the base and one for the glaze.
    EXPECT_EQ(Dish(c)->appliedIngCount, 2);
    g.w().StepSeconds(1.6f);
    EXPECT_EQ(Cooked(c), 1) << "base and glaze make the dish";
}

// CoffeeBtn names the coffee and FillGlass pours it frame by frame, but only while the cup is in
// place and the coffee is the ordered one. With nothing left to add after the pour, the lid goes
// on and the cup is served.
TEST_F(Steps, OnlyTheOrderedCoffeeFillsTheCupAndAPlainCoffeeGetsItsLid) {
    DishMachineConfig* c = Portion(MachineName::CoffeeCounter, DishCode::Cof, 1);  // [1, 2]
    c->PlaceBaseIngredient();
    ASSERT_NE(Dish(c), nullptr);
    ASSERT_TRUE(g.w().StepUntil([&] { return c->canfillGlass; }, 300)) << "the cup lands";
    Node* stream = c->node()->Find("Streams/Stream2");
    ASSERT_NE(stream, nullptr);
    c->CoffeeBtn(11);  // latte: wrong
    // 200 frames are well over the two seconds a cup takes to fill, so a wrong coffee that did
    // pour would have filled it by now.
    for (int i = 0; i < 200; ++i) {
        c->FillGlass(stream);
        g.w().Step();
    }
    EXPECT_EQ(Dish(c)->fillPersentage, 0.0f) << "the wrong coffee pours nothing";
    EXPECT_FALSE(stream->activeSelf());
    // The wrong button is let go before the right one is pressed, as a player's finger would do.
    c->CoffeeBtnUp();
    c->CoffeeBtn(2);
    c->FillGlass(stream);
    g.w().Step();
    EXPECT_TRUE(stream->activeSelf()) << "the right coffee pours";
    int frames = 0;
    while (c->canfillGlass && frames < 400) {
        c->FillGlass(stream);
        g.w().Step();
        ++frames;
    }
    ASSERT_FALSE(c->canfillGlass);
    EXPECT_FALSE(stream->activeSelf());
    g.w().Step();  // the routine's end of frame
    EXPECT_EQ(Dish(c)->appliedIngCount, 2);
    // Entry 4 is read next, and an index past the end of the vector would be undefined behaviour
    // rather than a failed check.
    ASSERT_GT(Dish(c)->ingrediantsPrefabs.size(), 4u);
    EXPECT_TRUE(Dish(c)->ingrediantsPrefabs[4]->activeSelf()) << "the lid";
    // With the single frame above, 0.8 s comes to about 0.82 s, just short of the 0.85 s wait; 0.1
    // s more is past it.
    g.w().StepSeconds(0.8f);
    EXPECT_EQ(Cooked(c), 0);
    g.w().StepSeconds(0.1f);
    EXPECT_EQ(Cooked(c), 1) << "0.85 s and a frame after the cup is full";
}

struct CupCase {
    int variant;
    const char* spot;  // field the cup goes to; null: it stays where it landed
};

// canfillGlass comes on once the cup stands where it will be filled. The americano and the latte
// each have a place of their own, while the mocha is poured at the spawn point.
TEST_F(Steps, TheCoffeeKindSendsTheCupToItsSpout) {
    for (const CupCase& k : {CupCase{1, "amaricanoPos"}, CupCase{2, "lateePos"},
                             CupCase{4, nullptr}}) {  // 2 americano, 11 latte, 3 mocha
        DishMachineConfig* c = Portion(MachineName::CoffeeCounter, DishCode::Cof, k.variant);
        c->PlaceBaseIngredient();
        ASSERT_NE(Dish(c), nullptr);
        // The spawn point is taken as the landing place, the position expected when the case names
        // no other spot.
        const glm::vec3 landed = c->spawnPoint->position();
        ASSERT_TRUE(g.w().StepUntil([&] { return c->canfillGlass; }, 600));
        const glm::vec3 at = c->spawnedObj->position();
        const glm::vec3 want = !k.spot                             ? landed
                               : std::string(k.spot) == "lateePos" ? c->lateePos->position()
                                                                   : c->amaricanoPos->position();
        EXPECT_LT(glm::distance(at, want), 1e-4f) << "variant " << k.variant;
        Destroy(c->spawnedObj.Get());
        c->ResetMachine();
        g.w().Step();
    }
}

// TapOnBottle refuses a tap for four reasons, tried one after another: the cup is not filled, the
// cup is still moving to placementPos, the bottle is not the next in the combo, or another bottle
// is out. inprocess tells that a bottle is out, and after the refusals the same bottles are
// accepted, so it was the moment that was wrong and not the bottle.
TEST_F(Steps, BottlesOutOfOrderOrWhileAnotherIsOutDoNothing) {
    DishMachineConfig* c = Portion(MachineName::CoffeeCounter, DishCode::Cof, 3);  // 1 11 4 5
    c->PlaceBaseIngredient();
    Node* cream = Ing(c, 4);
    Node* caramel = Ing(c, 5);
    ASSERT_TRUE(cream && caramel);
    c->TapOnBottle(cream);
    EXPECT_FALSE(c->inprocess) << "no bottle before the cup is filled";
    ASSERT_TRUE(g.w().StepUntil([&] { return c->canfillGlass; }, 600));
    // The latte is pressed once and stays chosen for the whole pour. FillGlass gets no stream node
    // here and still fills the cup.
    c->CoffeeBtn(11);
    ASSERT_TRUE(g.w().StepUntil(
        [&] {
            c->FillGlass(nullptr);
            return !c->canfillGlass;
        },
        600));
    // Base and latte make 2, and the count follows a little after the cup is full.
    ASSERT_TRUE(g.w().StepUntil([&] { return Dish(c)->appliedIngCount == 2; }, 10));
    // The cream is the right bottle now, so the cup's move is what stops it.
    c->TapOnBottle(cream);
    EXPECT_FALSE(c->inprocess) << "not while the cup is on its way to be dressed";
    ASSERT_TRUE(g.w().StepUntil(
        [&] {
            return glm::distance(c->spawnedObj->position(), c->placementPos->position()) < 1e-4f;
        },
        300));
    c->TapOnBottle(caramel);
    EXPECT_FALSE(c->inprocess) << "syrup before cream is out of order";
    c->TapOnBottle(cream);
    EXPECT_TRUE(c->inprocess);
    EXPECT_TRUE(cream->GetComponent<Animator>()->IsInState("MoveToDish"));
    // The cream is counted while its bottle is still out, so a count of 3 alone does not mean that
    // the next bottle can be tapped.
    ASSERT_TRUE(g.w().StepUntil([&] { return Dish(c)->appliedIngCount == 3; }, 600));
    c->TapOnBottle(caramel);
    EXPECT_FALSE(caramel->GetComponent<Animator>()->IsInState("MoveToDish"))
        << "the cream bottle is still on its way back";
    // inprocess goes off when the cream bottle is back, and from then on the caramel is accepted.
    ASSERT_TRUE(g.w().StepUntil([&] { return !c->inprocess; }, 120));
    c->TapOnBottle(caramel);
    EXPECT_TRUE(c->inprocess);
    // Ten seconds of frames cover the syrup, the last step of the combo, and the serving after it.
    ASSERT_TRUE(g.w().StepUntil([&] { return Cooked(c) == 1; }, 60 * 10));
}

TEST_F(Steps, ADishMoveThatNeverArrivesSnapsAfterAThousandFrames) {
    DishMachineConfig* c = Portion(MachineName::WrapCounter, DishCode::Wap, 1);
    c->PlaceBaseIngredient();
    // Longer than the tortilla bakes, so canMoveToWrapPoint is on and the tap on the stove is
    // taken.
    g.w().StepSeconds(1.6f);
    ASSERT_TRUE(c->canMoveToWrapPoint);
    // At 4 units a second a spot 200 units off takes far more than 1000 frames.
    c->placementPos->SetPosition(c->spawnedObj->position() + glm::vec3(200.0f, 0.0f, 0.0f));
    // At 60 frames a second, 1000 frames at this speed cover about 67 of the 200 units, so the
    // dish cannot arrive by itself.
    c->WrapStoveTaped();
    // 999 frames and then 4 more put the checks on either side of the thousandth.
    g.w().Step(999);
    EXPECT_FALSE(Logged("Unfortunatly it never reached the point of standing"));
    EXPECT_EQ(Dish(c)->appliedIngCount, 0);
    g.w().Step(4);
    EXPECT_TRUE(Logged("Unfortunatly it never reached the point of standing"));
    EXPECT_LT(glm::distance(c->spawnedObj->position(), c->placementPos->position()), 1e-4f);
    // The wrap's base is counted on arrival and not when it is placed, so the snap has to count it
    // too or the portion would be stuck at 0.
    EXPECT_EQ(Dish(c)->appliedIngCount, 1) << "the wrap is ticked where it snapped";
}

// Refused taps must leave nothing behind: the dish stays where it is, and the first tap after
// baking still works.
TEST_F(Steps, TheWrapStoveTapDoesNothingWhileTheTortillaBakes) {
    DishMachineConfig* c = Portion(MachineName::WrapCounter, DishCode::Wap, 1);
    c->PlaceBaseIngredient();
    const glm::vec3 start = c->spawnedObj->position();
    // Taps at 0, 0.7 and 1.4 s after the base.
    for (int tap = 0; tap < 3; ++tap) {
        c->WrapStoveTaped();
        g.w().Step(2);
        EXPECT_LT(glm::distance(c->spawnedObj->position(), start), 1e-5f) << "tap " << tap;
        // These 40 frames and the 2 after the tap make 42, or 0.7 s, which puts the taps at 0, 42
        // and 84 frames.
        if (tap < 2) g.w().Step(40);
    }
    // 86 frames have passed since the base, about 1.43 s; 9 more bring it to about 1.58 s, when
    // the tortilla is done.
    g.w().StepSeconds(0.15f);
    c->WrapStoveTaped();
    ASSERT_TRUE(g.w().StepUntil([&] { return Dish(c)->appliedIngCount == 1; }, 300));
    EXPECT_FALSE(c->canMoveToWrapPoint) << "the stove runs once a portion";
}

// At the bakery a tap on the ordered item is the whole recipe. It spawns the dish, plays the
// camera's look and opens the tray, and both are undone by the time the dish is served.
TEST_F(Steps, OneTapOnTheWantedItemServesItWithTheLookAndTheTray) {
    DishMachineConfig* c = Portion(MachineName::BakeryCounter, DishCode::Bak, 3);
    // The camera has to be at the bakery first, because the look is read from the animator of the
    // current camera.
    CameraController::instance->ShiftCameTo(DishMachinesHandler::GetDestPos(c->myName));
    g.w().StepUntil([] { return CameraController::instance->IsCamShifted(); }, 600);
    c->IngSelectAsVar(2);  // not ordered: a click
    // As long as the wait after the right tap, by which time a dish is there, so a missing dish
    // here means the tap was refused and not just slow.
    g.w().StepSeconds(0.6f);
    EXPECT_EQ(Dish(c), nullptr);
    c->IngSelectAsVar(3);
    g.w().StepSeconds(0.6f);
    ASSERT_NE(Dish(c), nullptr);
    // Item 3 is shown by entry 2, one below its number.
    EXPECT_TRUE(Dish(c)->ingrediantsPrefabs[2]->activeSelf());
    Animator* look = CameraController::instance->curCinCam.myCam->GetComponent<Animator>();
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->GetBool("BakLook"));
    Animator* tray = c->node()->GetComponentInChildren<Animator>(true);
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(tray->GetBool("OpenTray"));
    // 1.6 s after the tap in total.
    g.w().StepSeconds(1.0f);
    EXPECT_EQ(Cooked(c), 1);
    EXPECT_FALSE(look->GetBool("BakLook"));
    EXPECT_FALSE(tray->GetBool("OpenTray"));
}

// Sauce before the base must not spawn a dish. After the base, two calls give a count of 2 and not
// 3, one for the base and one for the sauce.
TEST_F(Steps, ThePizzaSauceGoesOnOnceAfterTheBase) {
    DishMachineConfig* c = Portion(MachineName::PizzaCounter, DishCode::Piz, 1);
    c->ApplyPizzaSouse();
    EXPECT_EQ(Dish(c), nullptr);
    c->PlaceBaseIngredient();
    c->ApplyPizzaSouse();
    c->ApplyPizzaSouse();
    EXPECT_EQ(Dish(c)->appliedIngCount, 2);
    EXPECT_TRUE(Dish(c)->myAnimator->IsInState("ApplySos"));
}
}  // namespace

namespace {
// A counter together with the code of the dish it makes; the recipe itself is looked up when the
// test runs.
struct Longest {
    MachineName at;
    DishCode code;
};

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would not do, since
// it brings a second testing::Test base besides the one in Steps.
class LongestVariant : public Steps, public ::testing::WithParamInterface<Longest> {};

// Sets the counter's longest recipe going with the camera there; the recipe's record.
const VData* StartLongest(Steps& t, const Longest& k, DishMachineConfig*& c) {
    // Returns null when the code has no variants or the counter is missing, so callers assert on
    // the result before they use c. Among recipes of equal length the first one wins, because the
    // comparison is strict.
    const auto* vars = GameProgress::GetDishVariants(k.code);
    if (!vars || vars->empty()) return nullptr;
    const VData* longest = &vars->front();
    for (const VData& v : *vars)
        if (v.ingCombo.size() > longest->ingCombo.size()) longest = &v;
    c = t.Portion(k.at, k.code, longest->id);
    if (!c) return nullptr;
    // The bot aims at points on the screen, so the camera must have arrived before it starts; the
    // wait gives up after 600 frames.
    CameraController::instance->ShiftCameTo(DishMachinesHandler::GetDestPos(k.at));
    t.g.w().StepUntil([] { return CameraController::instance->IsCamShifted(); }, 600);
    t.g.w().Step();
    // Pointer events on the counters need this switch, which TearDown turns off again.
    InteractionHandler::AllowInteraction = true;
    // With the main menu active the camera could be taken back to it in the middle of a portion.
    if (GameManager* gm = GameManager::instance)
        if (Node* menu = gm->general.mainMenu.Get()) menu->SetActive(false);
    return longest;
}

// The counter's longest recipe, cooked by the bot's taps, holds and drags alone.
TEST_P(LongestVariant, IsCookedThroughPointerEvents) {
    const Longest k = GetParam();
    DishMachineConfig* c = nullptr;
    const VData* longest = StartLongest(*this, k, c);
    ASSERT_NE(longest, nullptr);
    Autoplay bot(1, 7);
    // The bot gets one turn a frame and the portion is checked right after it, for at most 3600
    // frames, a minute of game time.
    const bool cooked = g.w().StepUntil(
        [&] {
            bot.TickCounter(*c);
            return Cooked(c) == 1;
        },
        60 * 60);
    ASSERT_TRUE(cooked) << ToString(k.at) << " variant " << longest->id << ": "
                        << (Dish(c) ? Dish(c)->appliedIngCount : -1) << " of "
                        << longest->ingCombo.size() << " applied";
    // The first ingredient of the combo is its base, which must have been noted exactly once.
    EXPECT_EQ(std::count(c->appliedIng.begin(), c->appliedIng.end(), longest->ingCombo[0]), 1);
    // The recipe panel ticks every ingredient of the finished dish, those whose steps end by
    // themselves (spot toppings, layered syrups) too.
    int rows = 0;
    for (const auto& bar : c->ingPreBars)
        if (bar &&
            std::count(longest->ingCombo.begin(), longest->ingCombo.end(), bar->myIngData.id)) {
            ++rows;
            EXPECT_TRUE(bar->completionImg && bar->completionImg->activeSelf())
                << "no tick on the row of " << bar->myIngData.name;
        }
    // Without this count an ingredient with no row in the panel would go unnoticed, since the loop
    // checks just the rows it finds.
    EXPECT_EQ(rows, static_cast<int>(longest->ingCombo.size()));
    // Outside the bakery and the chiller the bot may take one step fewer than the recipe has
    // ingredients, so a recipe of five needs at least four. At those two counters no step may be
    // missing.
    EXPECT_GE(bot.cookSteps,
              static_cast<int>(longest->ingCombo.size()) -
                  (k.at == MachineName::BakeryCounter || k.at == MachineName::Chiller ? 0 : 1));
}

// The last argument names each run after its counter. gtest wants these names unique, so a counter
// can stand in the list once.
INSTANTIATE_TEST_SUITE_P(EveryCounter, LongestVariant,
                         ::testing::Values(Longest{MachineName::DonutCounter, DishCode::Don},
                                           Longest{MachineName::WrapCounter, DishCode::Wap},
                                           Longest{MachineName::CoffeeCounter, DishCode::Cof},
                                           Longest{MachineName::BakeryCounter, DishCode::Bak},
                                           Longest{MachineName::Chiller, DishCode::Chl},
                                           Longest{MachineName::PizzaCounter, DishCode::Piz}),
                         [](const auto& info) { return std::string(ToString(info.param.at)); });
}  // namespace

namespace {
// A wrong coffee button, a bottle out of order and a piece let go beside the dish change
// nothing for good: with the seeds that make them, the portion is cooked all the same.
TEST_F(Steps, ThePlayersMistakesAreRecoveredFrom) {
    // The coffee counter covers the wrong button and the bottle out of order, the wrap counter the
    // piece dropped beside the dish.
    for (const Longest& k : {Longest{MachineName::CoffeeCounter, DishCode::Cof},
                             Longest{MachineName::WrapCounter, DishCode::Wap}}) {
        int seedsWithMistakes = 0;
        // Not every seed leads to a mistake, so seeds are tried until two have made one, up to
        // twelve.
        for (unsigned seed = 1; seed <= 12 && seedsWithMistakes < 2; ++seed) {
            DishMachineConfig* c = nullptr;  // the same counter, a new line each seed
            ASSERT_NE(StartLongest(*this, k, c), nullptr);
            Autoplay bot(1, seed);
            const bool cooked = g.w().StepUntil(
                [&] {
                    bot.TickCounter(*c);
                    return Cooked(c) == 1;
                },
                60 * 90);
            EXPECT_TRUE(cooked) << ToString(k.at) << " seed " << seed << ", " << bot.mistakes
                                << " mistake(s)";
            if (bot.mistakes > 0) ++seedsWithMistakes;
        }
        // Without this the test would pass even if the bot had cooked every portion without a
        // slip, and nothing about recovery would have been shown.
        EXPECT_GT(seedsWithMistakes, 0) << ToString(k.at) << ": no seed made a mistake";
    }
}
}  // namespace
