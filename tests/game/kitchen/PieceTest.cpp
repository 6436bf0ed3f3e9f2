// Ingredient pieces and slot items: picking, carrying over the work surface, dropping into or
// beside the dish, topping spots, bottles pouring pooled drops and the donut syrup, driven by
// pointer events on the assembly fixture.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/Timeline.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/kitchen/CheckPointTopping.h"
#include "game/kitchen/MoveObjTo.h"
#include "support/AssemblyScene.h"

namespace {

// The tests build an AssemblyScene, press a slot, glide the pointer across world points such as
// these and release, then read the ticks, the dish's appliedIngCount and the node tree. An
// ordinary item yields a copy, held in the slot's ingCopy, while a bottle travels itself and
// glides back. What may be poured depends on the recipe given to Order and on appliedIngCount,
// which tests set by hand to stand at a later step. A tick can be read right after the release,
// but the step count is read only after about half a second of stepping.
const glm::vec3 kSlot{1.5f, 0.1f, 0.0f};
const glm::vec3 kBottle{-1.5f, 0.1f, 0.0f};
const glm::vec3 kDish{0.0f, 0.1f, 0.0f};

// Counts the node itself and then its children recursively. There is no active check, so pooled
// drops lying idle count the same as those in flight. The root must not be null.
int CountInTree(const Node* n, const std::string& name) {
    int c = n->name == name ? 1 : 0;
    for (std::size_t i = 0; i < n->childCount(); ++i) c += CountInTree(n->GetChild(i), name);
    return c;
}

TEST(SlotItem, ACopyDroppedBesideTheDishFallsUncountedAndIsGoneHalfASecondLater) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    auto* slot = s.Get<SlotIngConfig>("Slot");
    s.Press("Slot");
    Node* copy = slot->ingCopy.Get();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, s.Find("Slot/Piece")) << "an ordinary item is copied, not moved";
    // Over the plate's rim: on the dish, outside its drop volume.
    s.GlideOver(kSlot, {0.45f, 0.1f, 0.0f}, 30);
    s.w().Step(5);
    IngPrefabConfig* piece = copy->GetComponent<IngPrefabConfig>();
    EXPECT_FALSE(piece->canDropOnDishVar);
    const float heightAtRelease = copy->position().y;
    // The handle is taken before the release because the raw pointer must not be read once the
    // copy is destroyed. It is checked before the height is compared.
    const Handle<Node> gone(copy);
    s.Release();
    s.w().StepSeconds(0.3f);
    ASSERT_TRUE(gone.Get());
    EXPECT_LT(copy->position().y, heightAtRelease - 0.05f) << "it falls";
    // Together with the 0.3 seconds above this makes 0.55, just past the half second after which
    // the piece is gone.
    s.w().StepSeconds(0.25f);
    EXPECT_FALSE(gone.Get());
    EXPECT_FALSE(s.Ticked(12));
    EXPECT_EQ(s.dish->appliedIngCount, 0);
    EXPECT_NE(s.Find("Slot/Piece"), nullptr) << "the slot keeps its own item";
    EXPECT_TRUE(s.Get<Collider>("Slot")->enabled()) << "the slot can be picked again";
}

TEST(SlotItem, ACopyDroppedInsideTheVolumeBecomesPartOfTheDish) {
    AssemblyScene s(MachineName::WrapCounter);  // pieces lie in the dish there
    ASSERT_TRUE(s.Ok());
    s.Order({12, 3});
    s.Press("Slot");
    Node* copy = s.Get<SlotIngConfig>("Slot")->ingCopy.Get();
    s.GlideOver(kSlot, {0.0f, 0.1f, -0.2f}, 30);  // between the topping spots
    s.w().Step(3);
    const Handle<Node> piece(copy);
    s.Release();
    // The tick and the new parent come with the release itself, while the log still gives an
    // applied amount of 0. The step count is looked at 0.6 seconds later.
    EXPECT_TRUE(s.Ticked(12));
    EXPECT_TRUE(s.w().log.Contains("Amount applied is :- 0"));
    EXPECT_EQ(copy->parent(), s.Find("Dish/Holder"));
    s.w().StepSeconds(0.6f);
    EXPECT_EQ(s.dish->appliedIngCount, 1);
    EXPECT_NE(copy->GetComponent<IngPrefabConfig>(), nullptr);
    // At 1.1 seconds after the release the node is still there but its IngPrefabConfig is not, so
    // a laid piece can no longer act as a carried one.
    s.w().StepSeconds(0.5f);
    ASSERT_TRUE(piece.Get()) << "it stays on the dish";
    EXPECT_EQ(copy->GetComponent<IngPrefabConfig>(), nullptr) << "and is no longer a piece";

    // The same ingredient a second time in this portion counts nothing: the recipe is at 3.
    s.Press("Slot");
    s.GlideOver(kSlot, {0.0f, 0.1f, -0.2f}, 30);
    s.Release();
    s.w().StepSeconds(0.6f);
    EXPECT_EQ(s.dish->appliedIngCount, 1);
}

TEST(SlotItem, DraggingWhereTheRayFindsNoDragAreaLeavesPieceAndMarkerWhereTheyAre) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    s.Press("Slot");
    Node* copy = s.Get<SlotIngConfig>("Slot")->ingCopy.Get();
    Node* marker = copy->Find("Marker");
    s.GlideOver(kSlot, {1.0f, 0.1f, -1.0f}, 20);
    s.w().Step(3);
    // Both positions are stored and later compared exactly, so even a small drift towards the
    // pointer would fail. The marker is a child of the piece and has to hold its own world
    // position too.
    const glm::vec3 held = copy->position();
    const glm::vec3 mark = marker->position();
    EXPECT_TRUE(marker->activeSelf()) << "the marker shows over the work surface";
    EXPECT_NEAR(mark.y, 0.0f, 1e-3f) << "on the worktop's top";
    // Off the worktop onto a shelf that is no drag area, and out over nothing at all.
    for (const glm::vec3 to : {glm::vec3(0.0f, 0.1f, -2.2f), glm::vec3(-1.0f, 0.1f, 2.0f)}) {
        // The target shifts by a thousandth each time, so these are real moves and not one resting
        // pointer.
        for (int i = 0; i < 10; ++i)
            s.MoveOver(to + glm::vec3(0.001f * static_cast<float>(i), 0, 0));
        EXPECT_EQ(copy->position(), held);
        EXPECT_EQ(marker->position(), mark);
    }
    s.Release();
}

TEST(SlotItem, ACarriedPieceKeepsUpWithThePointerWithinAFrame) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    s.Press("Slot");
    Node* copy = s.Get<SlotIngConfig>("Slot")->ingCopy.Get();
    glm::vec3 at = kSlot;
    for (int i = 0; i < 40; ++i) {
        // The path zigzags: x drops from 1.5 to 0.3 over 40 moves, while z climbs to 0.2 in ten
        // moves and returns in the next ten. The check follows each move without extra frames, so
        // smoothing would show up as lag.
        at += glm::vec3(-0.03f, 0.0f, 0.02f * ((i / 10) % 2 ? -1.0f : 1.0f));
        s.MoveOver(at);
        // A quick hand moves about a tenth of the counter in a frame; the piece is there.
        EXPECT_NEAR(copy->position().x, at.x, 1e-3f) << "frame " << i;
        EXPECT_NEAR(copy->position().z, at.z, 1e-3f) << "frame " << i;
    }
    s.Release();
}

TEST(SlotItem, FromATiltedCameraThePieceStillGoesWhereThePointerPointsOnTheWorktop) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    Node* cam = s.Find("MainCamera");
    cam->SetPosition({0.0f, 3.2f, -3.8f});
    cam->SetEulerAngles({40.0f, 0.0f, 0.0f});
    s.w().Step();
    s.Press("Slot");
    Node* copy = s.Get<SlotIngConfig>("Slot")->ingCopy.Get();
    ASSERT_NE(copy, nullptr);
    // The target takes the height the piece had when picked, so the projected pointer and the
    // piece lie on the same level plane.
    const float height = copy->position().y;
    const glm::vec3 to{0.4f, height, 0.9f};  // towards the far edge: low on a depth plane
    s.GlideOver(kSlot, to, 20);
    s.w().Step(3);
    EXPECT_NEAR(copy->position().x, to.x, 0.01f);
    EXPECT_NEAR(copy->position().z, to.z, 0.01f);
    // Height is held far more tightly than x and z. A piece kept at a fixed depth from the tilted
    // camera would rise or sink on its way to the far edge.
    EXPECT_NEAR(copy->position().y, height, 1e-4f);
    s.Release();
}

TEST(ToppingSpots, APieceCarriedOverThreeSpotsToppingsEachFreeOneOnce) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    // Glazed, and the recipe's topping next: the spots are up.
    s.Order({1, 2, 12});
    // The recipe's entry at index 2 is 12, so two steps done make the topping next. The spots'
    // parent is switched on by hand because the earlier steps are not played.
    s.dish->appliedIngCount = 2;
    s.dish->slotIngDetector->SetActive(true);
    s.w().Step();
    auto* spot2 = s.Get<CheckPointTopping>("Dish/Spots/Spot2");
    // The id 99 is not in the recipe, so it reveals whether a passing piece overwrites a spot that
    // is already taken.
    spot2->DropThisToping(99);  // taken before: skipped
    s.Press("Slot");
    // The flag is static, shared by the spots, and is on once the topping is picked up.
    EXPECT_TRUE(CheckPointTopping::enableCol);
    s.GlideOver(kSlot, {0.3f, 0.1f, 0.0f}, 20);
    s.w().Step(10);
    s.GlideOver({0.3f, 0.1f, 0.0f}, {-0.3f, 0.1f, 0.0f}, 30);
    s.w().Step(10);
    s.GlideOver({-0.3f, 0.1f, 0.0f}, {0.3f, 0.1f, 0.0f}, 30);  // and back over them all
    for (const char* name : {"Spot1", "Spot2", "Spot3"}) {
        auto* spot = s.Get<CheckPointTopping>(std::string("Dish/Spots/") + name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(spot->isToppingApplied);
        EXPECT_FALSE(spot->GetComponent<Collider>()->enabled());
    }
    EXPECT_EQ(spot2->ingToActive, 99);
    EXPECT_EQ(s.Get<CheckPointTopping>("Dish/Spots/Spot1")->ingToActive, 12);
    EXPECT_EQ(s.Get<CheckPointTopping>("Dish/Spots/Spot3")->ingToActive, 12);
    EXPECT_TRUE(s.Find("Dish/Spots/Spot1/Top")->activeSelf());
    // Spot2 counts as taken, yet its topping stays hidden: neither the id 99 nor the piece passing
    // over it switched it on.
    EXPECT_FALSE(s.Find("Dish/Spots/Spot2/Top")->activeSelf());
    s.Release();
}

// --- bottles -------------------------------------------------------------------------------

// Picks the bottle, carries it over the dish and holds it there (moving a little every frame)
// until the predicate holds or the frames run out.
template <class F>
void PourUntil(AssemblyScene& s, F done, int maxFrames = 600) {
    // The bottle is still held on return, so the caller has to release it. A predicate that stays
    // false turns this into a hold of maxFrames moves.
    s.Press("BottleSlot");
    s.GlideOver(kBottle, kDish, 30);
    // The predicate is tested before each move, which stops the pour on the frame that reaches the
    // target. The pointer swings 0.002 to either side because syrup freezes under a pointer at
    // rest.
    for (int i = 0; i < maxFrames && !done(); ++i)
        s.MoveOver(kDish + glm::vec3(i % 2 ? 0.002f : -0.002f, 0, 0));
}

TEST(Bottle, NineteenDropsCountNothingUntilALaterHoldAddsTheTwentieth) {
    AssemblyScene s(MachineName::CoffeeCounter);
    ASSERT_TRUE(s.Ok());
    auto* bottle = s.Get<IngPrefabConfig>("BottleSlot/Bottle");
    bottle->machineName = MachineName::CoffeeCounter;
    bottle->ingId = 5;
    s.Order({1, 2, 4, 5});
    // With three steps done the recipe's fourth entry, 5, is next, and that is the bottle's id.
    s.dish->appliedIngCount = 3;  // the syrup's turn
    PourUntil(s, [&] { return bottle->dropedAmount >= 19; });
    // An exact 19 matters: one drop more would reach the count that ticks the ingredient, and the
    // first release would no longer be the short one.
    ASSERT_EQ(bottle->dropedAmount, 19);
    s.Release();
    EXPECT_EQ(bottle->dropedAmount, 19) << "kept for the next hold";
    EXPECT_FALSE(s.Ticked(5));
    s.w().StepSeconds(1.0f);  // back home

    // The second hold starts from 19 and needs a single drop. The release that follows ticks the
    // syrup and sets the tally back to 0 for the next use.
    PourUntil(s, [&] { return bottle->dropedAmount >= 20; });
    s.Release();
    EXPECT_EQ(bottle->dropedAmount, 0);
    EXPECT_TRUE(s.Ticked(5));
    s.w().StepSeconds(0.6f);
    EXPECT_EQ(s.dish->appliedIngCount, 4);
    EXPECT_GE(s.Find("Dish/Holder")->childCount(), 15u) << "the drops left their splashes";
}

TEST(Bottle, APoolOfOneDropNeverPours) {
    AssemblyScene s(MachineName::DonutCounter, 1);
    ASSERT_TRUE(s.Ok());
    auto* bottle = s.Get<IngPrefabConfig>("BottleSlot/Bottle");
    ASSERT_EQ(bottle->dropingItems.size(), 1u);
    PourUntil(
        s, [] { return false; }, 60);
    // The bottle is shown to be over the dish so that the zero below is put down to the pool and
    // not to a missed position.
    EXPECT_TRUE(bottle->canDropOnDishVar) << "over the dish all along";
    EXPECT_EQ(bottle->dropedAmount, 0);
    s.Release();
}

TEST(Bottle, AWarmPoolPoursTwoHundredDropsWithoutNewDropsOrUnboundedLeftovers) {
    AssemblyScene s(MachineName::CoffeeCounter);
    ASSERT_TRUE(s.Ok());
    auto* bottle = s.Get<IngPrefabConfig>("BottleSlot/Bottle");
    // The bottle's own id is placed fourth, so the recipe asks for whatever syrup this fixture
    // carries.
    s.Order({1, 2, 4, bottle->ingId});
    s.dish->appliedIngCount = 3;
    const int dropsBefore = CountInTree(s.Find("DropPool"), "SyrupDrop(Clone)");
    ASSERT_EQ(dropsBefore, 50);
    const std::size_t objectsAtStart = Object::LiveCount();
    std::size_t objectsWarm = 0;
    PourUntil(s, [&] {
        // Sampled once, at 120 drops, when a pool of 50 has gone round twice. The zero test keeps
        // later frames at the same count from replacing the sample, and a missed sample would fail
        // the comparison with objectsAtStart.
        if (bottle->dropedAmount == 120 && objectsWarm == 0) objectsWarm = Object::LiveCount();
        return bottle->dropedAmount >= 200;
    });
    EXPECT_EQ(bottle->dropedAmount, 200);
    s.Release();
    s.w().StepSeconds(1.0f);  // the last drops land
    EXPECT_EQ(CountInTree(s.Find("DropPool"), "SyrupDrop(Clone)"), 50) << "no new drops";
    EXPECT_GT(objectsWarm, objectsAtStart) << "the first splashes are made";
    EXPECT_EQ(Object::LiveCount(), objectsWarm) << "once every drop's ring is full, nothing new";
    // A hundred splashes over 50 drops is a limit of two for each drop.
    EXPECT_LE(s.Find("Dish/Holder")->childCount(), 100u);
}

// One row of the rule table: stepsDone becomes the dish's appliedIngCount and so picks the combo
// entry that is next, counted from 0.
struct SyrupRule {
    const char* name;
    MachineName counter;
    int bottleId;
    std::vector<int> combo;
    int stepsDone;
    bool pours;
};

// Both order and progress must fit. For coffee with three steps done, bottle 7 pours on {1, 2, 4,
// 7} and stays shut on {1, 2, 4, 6}. The donut takes its syrup at two steps, and one or three both
// refuse it.
TEST(Bottle, SyrupPoursOnlyAtTheStepThatAsksForIt) {
    const SyrupRule rules[] = {
        {"coffee: the ordered syrup after three steps",
         MachineName::CoffeeCounter,
         7,
         {1, 2, 4, 7},
         3,
         true},
        {"coffee: another syrup", MachineName::CoffeeCounter, 7, {1, 2, 4, 6}, 3, false},
        {"coffee: too early", MachineName::CoffeeCounter, 7, {1, 2, 4, 7}, 2, false},
        {"donut: after exactly two steps", MachineName::DonutCounter, 8, {1, 2, 8}, 2, true},
        {"donut: one step", MachineName::DonutCounter, 8, {1, 2, 8}, 1, false},
        {"donut: three steps", MachineName::DonutCounter, 8, {1, 2, 8, 9}, 3, false},
    };
    for (const SyrupRule& r : rules) {
        SCOPED_TRACE(r.name);
        // A fresh scene for each rule keeps a clip or flag left by one row from deciding the next.
        AssemblyScene s(r.counter);
        ASSERT_TRUE(s.Ok());
        auto* bottle = s.Get<IngPrefabConfig>("BottleSlot/Bottle");
        bottle->machineName = r.counter;
        bottle->ingId = r.bottleId;
        s.Order(r.combo);
        s.dish->appliedIngCount = r.stepsDone;
        auto* slot = s.Get<SlotIngConfig>("BottleSlot");
        PourUntil(
            s, [] { return false; }, 5);
        // Read while the bottle is still held, since leaving the dish clears the flag for coffee.
        EXPECT_EQ(slot->allowSyrup, r.pours);
        if (r.counter == MachineName::DonutCounter) {
            // Only a drizzle the donut takes starts its clip.
            EXPECT_EQ(s.Get<Timeline>("Dish")->IsPlaying(), r.pours);
            // The bottle's look is hidden while the donut's clip runs, and a refused syrup leaves
            // it visible.
            EXPECT_EQ(s.Find("BottleSlot/Bottle/Look")->activeSelf(), !r.pours);
        }
        s.Release();
    }
}

TEST(Bottle, DonutSyrupRunsOnlyWhileThePointerMovesAndLetsGoWhenLaid) {
    AssemblyScene s(MachineName::DonutCounter);
    ASSERT_TRUE(s.Ok());
    s.Order({1, 2, 8});
    s.dish->appliedIngCount = 2;
    auto* slot = s.Get<SlotIngConfig>("BottleSlot");
    auto* clip = s.Get<Timeline>("Dish");
    // The pour is stopped just short of the clip's 1.4 mark. The assertion below makes sure the
    // frame that crossed 1.36 did not finish the drizzle already.
    PourUntil(s, [&] { return clip->time() >= 1.36f; });
    ASSERT_TRUE(slot->allowSyrup);
    ASSERT_LT(clip->time(), 1.4f);
    // The finger stops: the clip holds just short of done, the bottle's pour freezes.
    s.w().Step(2);
    // Sampled after two still frames, so the stop has taken effect before the long wait is
    // measured against it.
    const float held = clip->time();
    EXPECT_LT(held, 1.4f);
    // 120 frames are two seconds, while the clip has less than 0.04 left. If it ran on without
    // movement it would certainly finish here.
    s.w().Step(120);
    EXPECT_FLOAT_EQ(clip->time(), held);
    EXPECT_EQ(slot->bottleAnim->speed, 0.0f);
    EXPECT_FALSE(s.Ticked(8));
    EXPECT_NE(slot->ingCopy.Get(), nullptr) << "still held";
    // Moving again finishes it and lets the bottle go under the still-pressed finger.
    for (int i = 0; i < 10 && slot->ingCopy.Get(); ++i)
        s.MoveOver(kDish + glm::vec3(0.003f * static_cast<float>(i), 0, 0));
    // The tick arrives with the pointer still pressed, as the finished clip ends the hold itself.
    EXPECT_TRUE(s.Ticked(8));
    EXPECT_TRUE(s.w().log.Contains("Finished The choco syrup appluing play director animation"));
    EXPECT_EQ(slot->ingCopy.Get(), nullptr);
    EXPECT_TRUE(s.Find("BottleSlot/Bottle/Look")->activeSelf());
    // The speed was 0 during the pause and has to be restored, or the bottle's animation would
    // stay frozen after it is let go.
    EXPECT_EQ(slot->bottleAnim->speed, 1.0f);
    EXPECT_FALSE(slot->bottleAnim->GetBool("Lift"));
    // The finger is still down: the hold must not pick the bottle up again.
    const glm::vec3 leaving = s.Find("BottleSlot/Bottle")->position();
    s.w().Step(5);
    // Five frames with the pointer down are enough for a repeated hold to grab the bottle again,
    // and isholding shows that none did.
    EXPECT_FALSE(s.Get<IngPrefabConfig>("BottleSlot/Bottle")->isholding);
    s.w().StepSeconds(1.0f);
    EXPECT_NE(s.Find("BottleSlot/Bottle")->position(), leaving) << "it glides home";
    s.Release();
    s.w().StepSeconds(0.6f);
    EXPECT_EQ(s.dish->appliedIngCount, 3);
}

TEST(Bottle, ACoffeeSyrupBottlePoursWhileMovedAndFreezesWhileHeldStill) {
    AssemblyScene s(MachineName::CoffeeCounter);
    ASSERT_TRUE(s.Ok());
    auto* bottle = s.Get<IngPrefabConfig>("BottleSlot/Bottle");
    bottle->machineName = MachineName::CoffeeCounter;
    bottle->ingId = 6;
    s.Order({1, 2, 4, 6});
    s.dish->appliedIngCount = 3;
    auto* slot = s.Get<SlotIngConfig>("BottleSlot");
    PourUntil(
        s, [] { return false; }, 10);
    ASSERT_TRUE(slot->allowSyrup);
    Animator* anim = slot->bottleAnim.Get();
    EXPECT_TRUE(anim->GetBool("Drag")) << "moving pours";
    EXPECT_EQ(anim->speed, 1.0f);
    // Resting stops the animation through its speed, while the bottle stays held. One further move
    // is then enough to bring the speed back to 1.
    s.w().Step(3);  // the finger stays put
    EXPECT_EQ(anim->speed, 0.0f) << "the pour freezes";
    s.MoveOver(kDish + glm::vec3(0.004f, 0, 0));
    EXPECT_EQ(anim->speed, 1.0f) << "and runs again with the finger";
    s.Release();
    EXPECT_FALSE(anim->GetBool("Drag"));
    EXPECT_FALSE(anim->GetBool("Lift"));
    EXPECT_FALSE(slot->allowSyrup) << "leaving the dish stops the coffee pour";
}

TEST(Bottle, GlidesHomeAfterAPauseAtFiveUnitsASecond) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    auto* slot = s.Get<SlotIngConfig>("BottleSlot");
    Node* bottle = s.Find("BottleSlot/Bottle");
    // Home is read before the press, while the bottle still stands in its slot, and serves as the
    // reference for the glide.
    const glm::vec3 home = bottle->position();
    EXPECT_EQ(slot->initPos, home);
    s.Press("BottleSlot");
    EXPECT_TRUE(slot->bottleAnim->GetBool("Lift"));
    s.GlideOver(kBottle, {-1.5f, 0.1f, 1.0f}, 10);
    s.w().Step(2);
    const glm::vec3 away = bottle->position();
    // Being one unit away fixes the timing: at five units a second the way home takes 0.2 seconds,
    // or 12 frames.
    ASSERT_NEAR(glm::distance(away, home), 1.0f, 0.01f);
    slot->isIntractable = true;
    s.Release();
    EXPECT_FALSE(slot->bottleAnim->GetBool("Lift"));
    s.w().StepSeconds(0.15f);
    EXPECT_EQ(bottle->position(), away) << "a pause first";
    s.w().StepSeconds(0.15f);  // 19 frames after the release: 7 or 8 of gliding
    // 7 frames cover 0.583 units and 8 cover 0.667. The expected 0.625 with its 0.05 margin
    // accepts both, so the test does not depend on which frame the pause ends.
    EXPECT_NEAR(glm::distance(bottle->position(), away), 7.5f / 60.0f * 5.0f, 0.05f);
    s.w().StepSeconds(0.3f);
    // After 0.3 more seconds the glide is long over, and the tight limit shows that the bottle
    // stops at home without running past it.
    EXPECT_LT(glm::distance(bottle->position(), home), 1e-5f);
    EXPECT_TRUE(slot->isIntractable);
}

}  // namespace

namespace {

TEST(ChocolateDrops, StickWhereTheyHitTheDishUpToTheLimit) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    // A low limit lets a short pour go past it. The loop below allows up to 40 drops, far more
    // than can stick.
    s.dish->dropCountMax = 5;
    auto* bottle = s.Get<IngPrefabConfig>("ChocoSlot/Bottle");
    s.Order({1, 2, bottle->ingId});  // glazed, the drops' turn
    s.dish->appliedIngCount = 2;
    s.Press("ChocoSlot");
    s.GlideOver({-1.2f, 0.1f, -1.0f}, {0.0f, 0.1f, 0.1f}, 30);
    for (int i = 0; i < 120 && bottle->dropedAmount < 40; ++i)
        s.MoveOver({i % 2 ? 0.002f : -0.002f, 0.1f, 0.1f});
    // Drops still falling get half a second to land, so the count that follows is final.
    s.w().StepSeconds(0.5f);
    // Stuck drops are direct children of the dish node, so one level is searched and other
    // children are skipped by name.
    int stuck = 0;
    for (std::size_t i = 0; i < s.dish->node()->childCount(); ++i) {
        const Node* n = s.dish->node()->GetChild(i);
        if (n->name != "ChocoDrop(Clone)") continue;
        ++stuck;
        // Without a body or a collider the drop is out of the physics simulation: it can neither
        // slide off nor be hit by later drops.
        EXPECT_EQ(n->GetComponent<Rigidbody>(), nullptr) << "it stays where it hit";
        EXPECT_EQ(n->GetComponent<Collider>(), nullptr);
    }
    EXPECT_EQ(stuck, 6) << "up to one past the limit, then no more";
    // The dish's own counter agrees with the nodes found: with the limit at 5 the sixth drop is
    // still taken and the seventh is not.
    EXPECT_EQ(s.dish->curDropsCount, 6);
    EXPECT_TRUE(s.w().log.Contains("Done Applying the drops of choco on the donut"));
    s.Release();
}

}  // namespace
