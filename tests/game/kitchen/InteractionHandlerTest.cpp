// InteractionHandler through injected pointer events on a collider: the global switch, held
// still against moved while held.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/testing/TestWorld.h"
#include "game/kitchen/InteractionHandler.h"

namespace {
// Puts one scaled box in front of a camera and counts each of the handler's four events, so a test
// can tell which ones a pointer sequence raised.
struct Touch : ::testing::Test {
    TestWorld w;
    InteractionHandler* ih = nullptr;
    int down = 0, push = 0, up = 0, drag = 0;
    glm::vec2 at{270.0f, 480.0f};  // the box in the middle of the 540x960 window
    void SetUp() override {
        Node* cam = w.CreateNode("MainCamera");
        cam->tag = "MainCamera";
        cam->SetPosition({0, 0, -10});
        cam->AddComponent<Camera>();
        Node* box = w.CreateNode("Box");
        box->SetLocalScale(glm::vec3(2.0f));
        box->AddComponent<BoxCollider>();
        ih = box->AddComponent<InteractionHandler>();
        ih->actionOnMouseDown.AddListener([this] { ++down; });
        ih->actionOnPush.AddListener([this] { ++push; });
        ih->actionOnMouseUp.AddListener([this] { ++up; });
        ih->actionOnDrag.AddListener([this] { ++drag; });
        // Lets the new nodes run one frame before any pointer event reaches them.
        w.Step();
    }
    // The switch is static, so it is turned off again for whichever test runs next.
    void TearDown() override { InteractionHandler::AllowInteraction = false; }
};
}  // namespace

TEST_F(Touch, SwitchedOffNothingIsInvokedAndTheHeldFlagStays) {
    InteractionHandler::AllowInteraction = false;
    Input::InjectPointer(PointerPhase::Down, at);
    w.Step(5);
    // Down, held, moved and released are all tried, so each of the four events has had its chance
    // to fire before the sum is checked.
    Input::InjectPointer(PointerPhase::Move, at + glm::vec2(0, 40));
    w.Step(2);
    Input::InjectPointer(PointerPhase::Up, at);
    w.Step();
    EXPECT_EQ(down + push + up + drag, 0);
    EXPECT_FALSE(ih->isBeignPressed);
}

TEST_F(Touch, HeldStillPushesEveryFrameAndMovedUpwardsDrags) {
    InteractionHandler::AllowInteraction = true;
    Input::InjectPointer(PointerPhase::Down, at);
    w.Step(10);
    EXPECT_EQ(down, 1);
    // Ten frames are held and nine pushes are enough, which leaves room for the frame that handles
    // the press itself.
    EXPECT_GE(push, 9);
    EXPECT_EQ(drag, 0);
    EXPECT_TRUE(ih->isBeignPressed);
    EXPECT_FALSE(ih->dragDetected);
    // Screen y grows downwards, so an offset of -30 is a move up, and the handler reports it as a
    // positive yAxis. The unchanged x has to give exactly 0.
    Input::InjectPointer(PointerPhase::Move, at + glm::vec2(0, -30));  // straight up
    w.Step();
    EXPECT_EQ(drag, 1);
    EXPECT_TRUE(ih->dragDetected);
    EXPECT_EQ(ih->xAxis, 0.0f);
    EXPECT_GT(ih->yAxis, 0.0f);
    // No pointer event is injected for this frame, so the pointer counts as still and dragDetected
    // must drop although the press goes on.
    w.Step();
    EXPECT_FALSE(ih->dragDetected) << "still again";
    Input::InjectPointer(PointerPhase::Up, at);
    w.Step();
    EXPECT_EQ(up, 1);
    EXPECT_FALSE(ih->isBeignPressed);
}
