// The touch handler, the plain drag source, pooled drops and the drop volume, driven by
// pointer events on the assembly fixture.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "game/kitchen/DragingScript.h"
#include "game/kitchen/MoveObjTo.h"
#include "game/kitchen/TrigerEnterDetector.h"
#include "support/AssemblyScene.h"

namespace {

// Counts what a touch handler's lists do, by listeners added at run time.
struct ListCounter {
    int down = 0, push = 0, up = 0, drag = 0;
    // The listeners capture this, so a counter has to stay at its address and outlive every event
    // the handler sends. Copying one would leave the listeners adding to the original.
    explicit ListCounter(InteractionHandler* h) {
        h->actionOnMouseDown.AddListener([this] { ++down; });
        h->actionOnPush.AddListener([this] { ++push; });
        h->actionOnMouseUp.AddListener([this] { ++up; });
        h->actionOnDrag.AddListener([this] { ++drag; });
    }
};

TEST(TouchHandler, SwitchedOffItInvokesNothingAndKeepsItsState) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    auto* touch = s.Get<InteractionHandler>("DragSource");
    ListCounter lists(touch);
    InteractionHandler::AllowInteraction = false;
    s.Press("DragSource");
    s.w().Step(3);
    s.MoveOver({0.3f, 0.1f, 1.0f});
    EXPECT_FALSE(touch->isBeignPressed);
    s.Release();
    // None of the counters can go below zero, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(lists.down + lists.push + lists.up + lists.drag, 0);
    EXPECT_FALSE(touch->isBeignPressed);
    EXPECT_EQ(s.Get<DragingScript>("DragSource")->ingHolder.Get(), nullptr) << "nothing copied";

    // A release missed while off is not seen later: the press stays on record.
    InteractionHandler::AllowInteraction = true;
    s.Press("DragSource");
    EXPECT_TRUE(touch->isBeignPressed);
    InteractionHandler::AllowInteraction = false;
    s.Release();
    // The state is changed only by events the handler acts on. With the release ignored,
    // isBeignPressed goes on saying true although no finger is down.
    EXPECT_TRUE(touch->isBeignPressed);
    EXPECT_EQ(lists.up, 0);
}

struct HoldCase {
    const char* name;
    glm::vec2 move;  // pixels per frame while held
    bool drags;
};

TEST(TouchHandler, HoldFiresEveryFrameAndDragOnlyWhenThePointerMoves) {
    const HoldCase cases[] = {
        {"still", {0, 0}, false},
        {"vertical only", {0, -6}, true},
        {"horizontal only", {5, 0}, true},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        AssemblyScene s;
        ASSERT_TRUE(s.Ok());
        auto* touch = s.Get<InteractionHandler>("DragSource");
        ListCounter lists(touch);
        glm::vec2 at;
        // The test works with raw screen positions because its moves are in pixels and it needs
        // exactly one event and one step in each frame.
        ASSERT_TRUE(Input::ScreenPositionOf(s.Find("DragSource"), at));
        Input::InjectPointer(PointerPhase::Down, at);
        s.w().Step();
        EXPECT_EQ(lists.down, 1);
        // The frame of the press may already have added hold calls, so the ten frames are measured
        // from here and not from zero.
        const int pushBefore = lists.push;
        for (int i = 0; i < 10; ++i) {
            at += c.move;
            Input::InjectPointer(PointerPhase::Move, at);
            s.w().Step();
            EXPECT_EQ(touch->dragDetected, c.drags) << "frame " << i;
        }
        EXPECT_EQ(lists.push - pushBefore, 10) << "one hold call per frame";
        EXPECT_EQ(lists.drag, c.drags ? 10 : 0);
        // Screen y grows downwards, so the move of -6 pixels a frame goes up and must give a
        // positive yAxis.
        if (c.move.y != 0.0f) {
            EXPECT_GT(touch->yAxis, 0.0f) << "moving up the screen is +Mouse Y";
        }
        if (c.move.x == 0.0f) {
            EXPECT_EQ(touch->xAxis, 0.0f);
        }
        s.Release();
        EXPECT_EQ(lists.up, 1);
        EXPECT_FALSE(touch->isBeignPressed);
        EXPECT_FALSE(touch->dragDetected);
        const int pushes = lists.push;
        s.w().Step(3);
        EXPECT_EQ(lists.push, pushes) << "no hold after the release";
    }
}

TEST(DragSource, CopyFollowsThePointerAtItsHeightAndIsClearedHalfASecondAfterRelease) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    Node* source = s.Find("DragSource");
    auto* drag = source->GetComponent<DragingScript>();
    s.Press("DragSource");
    Node* copy = drag->ingHolder.Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->activeSelf()) << "the hidden original's copy is shown";
    EXPECT_FALSE(source->GetChild(0)->activeSelf()) << "the original stays hidden";
    const float height = copy->position().y;
    const glm::vec3 target{0.6f, height, 0.4f};
    // The target jitters by 0.0005 so that each frame is a drag. That is far below the 0.01
    // allowed in the position checks.
    for (int i = 0; i < 120; ++i) s.MoveOver(target + glm::vec3(i % 2 ? 0.0005f : 0.0f, 0, 0));
    EXPECT_NEAR(copy->position().x, target.x, 0.01f);
    EXPECT_NEAR(copy->position().z, target.z, 0.01f);
    EXPECT_FLOAT_EQ(copy->position().y, height) << "the drag never changes the height";

    // The source lets go of its copy at once, so ingHolder can't be used to watch the removal; the
    // handle follows the node itself until it is destroyed.
    const Handle<Node> gone(copy);
    s.Release();
    EXPECT_EQ(drag->ingHolder.Get(), nullptr);
    s.w().StepSeconds(0.4f);
    EXPECT_TRUE(gone.Get()) << "still there before half a second";
    s.w().StepSeconds(0.2f);
    EXPECT_FALSE(gone.Get());
}

TEST(PooledDrop, FallsPlumbToTheSurfaceHeightAndLeavesItsLeftoverThere) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    s.w().Step();  // the bottle builds its pool on its first frame
    auto* bottle = s.Get<IngPrefabConfig>("BottleSlot/Bottle");
    ASSERT_EQ(bottle->dropingItems.size(), 50u);
    MoveObjTo* drop = bottle->dropingItems[0].Get();
    drop->speed = 0.1f;
    drop->dropSmashParent = s.Find("Dish/Holder");
    // Only the height of the target is used. From 0, 2, 0 towards 5, 0.5, 5 the destination
    // becomes 0, 0.5, 0, so the drop falls straight down.
    drop->SendThisObjTo({0, 2, 0}, {5, 0.5f, 5});
    EXPECT_TRUE(drop->node()->activeSelf());
    const glm::vec3 dest = drop->destPosition;
    EXPECT_EQ(dest, glm::vec3(0, 0.5f, 0));

    // 1.5 units at 0.1 a second: 15 seconds; a 0.3 fall takes 3.
    drop->SendThisObjTo({0, 0.8f, 0}, {5, 0.5f, 5});  // a resend starts over from the new point
    s.w().StepSeconds(2.9f);
    EXPECT_TRUE(drop->node()->activeSelf()) << "still falling at 2.9 s";
    // After 2.9 seconds at 0.1 a second the drop has fallen 0.29 from 0.8, which puts it at 0.51,
    // just above its goal of 0.5.
    EXPECT_NEAR(drop->node()->position().y, 0.8f - 0.29f, 0.01f);
    s.w().StepSeconds(0.2f);
    EXPECT_FALSE(drop->node()->activeSelf()) << "landed and back in the pool by 3.1 s";
    Node* holder = s.Find("Dish/Holder");
    // One leftover after two sends: the fall that was replaced never landed and so left nothing
    // behind.
    ASSERT_EQ(holder->childCount(), 1u);
    const glm::vec3 left = holder->GetChild(0)->position();
    EXPECT_NEAR(left.x, 0.0f, 1e-5f);
    // The leftover lies 0.0251 above the landing height of 0.5.
    EXPECT_NEAR(left.y, 0.5251f, 1e-5f);
    EXPECT_NEAR(left.z, 0.0f, 1e-5f);
}

struct TapBoxCase {
    const char* name;
    bool tapEnabledBefore;
};

TEST(DropVolume, PickUpAndReleaseRestoreTheDishTapCollider) {
    for (const TapBoxCase& c :
         {TapBoxCase{"serve tap on", true}, TapBoxCase{"serve tap off", false}}) {
        SCOPED_TRACE(c.name);
        AssemblyScene s;
        ASSERT_TRUE(s.Ok());
        auto* tap = s.Get<Collider>("Dish/Box");
        auto* volume = s.Get<Collider>("Dish/DropVolume");
        EXPECT_FALSE(tap->enabled()) << "the detector's creation leaves the tap collider off";
        EXPECT_FALSE(volume->enabled());
        // This has to come before the press, since the press is when the collider's state is
        // saved. The release puts back that saved value and does not simply turn the collider on,
        // which is what the second row shows.
        tap->SetEnabled(c.tapEnabledBefore);
        s.Press("Slot");
        EXPECT_FALSE(tap->enabled()) << "no serve tap while something is held";
        EXPECT_TRUE(volume->enabled());
        s.Release();
        EXPECT_EQ(tap->enabled(), c.tapEnabledBefore);
        EXPECT_FALSE(volume->enabled());
    }
}

TEST(DropVolume, ASecondPickUpBeforeTheReleaseSavesTheDisabledState) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    auto* tap = s.Get<Collider>("Dish/Box");
    tap->SetEnabled(true);
    s.Press("Slot");
    InteractionHandler::AllowInteraction = false;  // the quit popup swallows this release
    s.Release();
    InteractionHandler::AllowInteraction = true;
    // The first press saved true and turned the collider off, and its ignored release restored
    // nothing. This press therefore saves false over the true, and the release after it puts false
    // back.
    s.Press("BottleSlot");
    s.Release();
    EXPECT_FALSE(tap->enabled());
}

TEST(DropVolume, KeepsTheLastPieceThatEnteredAndIgnoresOthersLeaving) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    auto* volume = TrigerEnterDetector::instance;
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->dvc.Get(), s.dish);
    s.Press("Slot");
    auto* slot = s.Get<SlotIngConfig>("Slot");
    // The piece is taken from the slot after the press, because it belongs to the copy that the
    // press made.
    IngPrefabConfig* piece = slot->iPC.Get();
    ASSERT_NE(piece, nullptr);
    s.GlideOver({1.5f, 0.1f, 0}, {0.0f, 0.1f, 0.0f}, 20);
    s.w().Step(2);
    EXPECT_TRUE(piece->canDropOnDishVar);
    // Volume and piece are linked both ways on entry: the volume remembers the piece, and the
    // piece gets the dish. Leaving must clear the volume's side and the piece's permission to
    // drop, or a later release would still count as over the dish.
    EXPECT_EQ(volume->ipc.Get(), piece);
    EXPECT_EQ(piece->dvc.Get(), s.dish);
    s.GlideOver({0.0f, 0.1f, 0}, {1.2f, 0.1f, 0.0f}, 20);
    s.w().Step(2);
    EXPECT_FALSE(piece->canDropOnDishVar);
    EXPECT_EQ(volume->ipc.Get(), nullptr);
    EXPECT_TRUE(s.w().log.Contains("ExitCalled"));
    s.Release();
}

}  // namespace
