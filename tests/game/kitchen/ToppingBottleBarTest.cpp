// The small pieces the counters and dishes are built from: a topping spot, a bottle and a
// preview row.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/kitchen/BottleHandler.h"
#include "game/kitchen/CheckPointTopping.h"
#include "game/kitchen/IngPreviewBar.h"
#include "support/GameWorld.h"

namespace {
// Checks three small parts by direct calls, without a pointer or the assembly scene: a topping
// spot, a bottle and a preview row. This fixture builds a spot with two toppings and a landing
// effect, all hidden at first, so that a node found active must have been switched on by the test.
// The spot opens or closes its collider on a frame step from the static enableCol, so tests set
// the flag and then step. The flag outlives each test and is cleared before and after it. The
// bottle and the row are built inside their own tests.
struct ToppingSpot : ::testing::Test {
    GameWorld g;
    CheckPointTopping* spot = nullptr;
    BoxCollider* col = nullptr;
    Node* sprinkles = nullptr;
    Node* coconut = nullptr;
    Node* landing = nullptr;
    void SetUp() override {
        CheckPointTopping::enableCol = false;
        Node* n = g.w().CreateNode("Spot");
        sprinkles = g.w().CreateNode("Sprinkles", n);
        coconut = g.w().CreateNode("Coconut", n);
        landing = g.w().CreateNode("Landing", n);
        for (Node* p : {sprinkles, coconut, landing}) p->SetActive(false);
        col = n->AddComponent<BoxCollider>();
        spot = n->AddComponent<CheckPointTopping>();
        spot->cii = {{5, sprinkles}, {6, coconut}};
        spot->animationHolder = landing;
        g.w().Step();
    }
    void TearDown() override { CheckPointTopping::enableCol = false; }
};
}  // namespace

TEST_F(ToppingSpot, AFreeSpotTakesDropsOnlyWhileTheLastPickWasNotABottle) {
    EXPECT_FALSE(col->enabled()) << "nothing picked yet";
    CheckPointTopping::enableCol = true;  // an ordinary item was picked
    g.w().Step();
    EXPECT_TRUE(col->enabled());
    g.w().Step(10);  // released: the flag stays until the next pick
    EXPECT_TRUE(col->enabled());
    CheckPointTopping::enableCol = false;  // a bottle was picked
    g.w().Step();
    EXPECT_FALSE(col->enabled());
}

TEST_F(ToppingSpot, TheFirstToppingLandsAndASecondChangesNothing) {
    CheckPointTopping::enableCol = true;
    g.w().Step();
    // Id 5 is paired with the sprinkles in the fixture, so those and the landing effect appear
    // while the coconut, under id 6, stays hidden. The collider closes within the call, before
    // another frame is stepped.
    spot->DropThisToping(5);
    EXPECT_TRUE(spot->ToppingApplied());
    EXPECT_EQ(spot->ingToActive, 5);
    EXPECT_TRUE(sprinkles->activeSelf());
    EXPECT_TRUE(landing->activeSelf());
    EXPECT_FALSE(col->enabled());
    g.w().Step(3);
    EXPECT_FALSE(col->enabled()) << "a taken spot stays closed whatever is picked";
    // The ingredient's drop test reads the flag and never calls again; the spot is closed.
    EXPECT_TRUE(spot->isToppingApplied);
    EXPECT_FALSE(coconut->activeSelf());
}

TEST(Bottle, TakesItsOwnAnimatorAndColliderAndLearnsWhenItReachedTheDish) {
    GameWorld g;
    Node* n = g.w().CreateNode("CaramelBottle");
    n->AddComponent<Animator>();
    n->AddComponent<BoxCollider>();
    auto* b = n->AddComponent<BottleHandler>();
    g.w().Step();
    EXPECT_EQ(b->myAnim, n->GetComponent<Animator>());
    EXPECT_EQ(b->myCol, n->GetComponent<Collider>());
    EXPECT_FALSE(b->canApplyIng);
    // The return value is the number of receivers, so 1 means that the handler answers to exactly
    // this spelling. The name is looked up as text, so renaming the method on one side only would
    // still compile.
    EXPECT_EQ(n->SendMessage("ReachFuntionPoint"), 1) << "bound to the animation's event";
    EXPECT_TRUE(b->canApplyIng);
}

TEST(PreviewRow, ANewRecordReplacesNameAndTickAndKeepsThePictureWhenItHasNone) {
    GameWorld g;
    Node* row = g.w().CreateNode("Row");
    Node* pic = g.w().CreateNode("Picture", row);
    Node* name = g.w().CreateNode("Name", row);
    Node* tick = g.w().CreateNode("Tick", row);
    auto* image = pic->AddComponent<Image>();
    auto* text = name->AddComponent<Text>();
    auto* bar = row->AddComponent<IngPreviewBar>();
    bar->ingSprite = image;
    bar->ingName = text;
    bar->completionImg = tick;
    g.w().Step();
    // The picture string has two parts: the icon name before the colon and the colour after it.
    bar->SetIngBar({"Strawberry Glaze", 2, 14, "drop:#f48fb1"});
    EXPECT_EQ(image->icon, "drop");
    EXPECT_EQ(text->text, "Strawberry Glaze");
    // The tick is turned on and the row hidden so that the next record has to undo both. Without
    // this the last checks would pass even if nothing were reset.
    tick->SetActive(true);
    row->SetActive(false);
    bar->SetIngBar({"Mystery Topping", 9, 3, ""});
    EXPECT_EQ(image->icon, "drop") << "no picture: the last one stays";
    // The green byte of the earlier colour is 0x8f, or 143, which gives about 0.561. Finding it
    // again shows that an empty picture string leaves the colour as well as the icon alone.
    EXPECT_NEAR(image->color.g, 0x8f / 255.0f, 1e-3f);
    EXPECT_EQ(text->text, "Mystery Topping");
    EXPECT_FALSE(tick->activeSelf());
    EXPECT_TRUE(row->activeSelf());
    EXPECT_EQ(bar->myIngData.id, 9);
}
