// The mouse in the window is the finger: window events go through the same injected-pointer
// path as the bot's, a carried piece follows the pointer, and a release outside the window is
// a release.
#include <gtest/gtest.h>

#include "app/PointerBridge.h"
#include "render/Window.h"
#include "support/AssemblyScene.h"

namespace {

void Mouse(WindowEvent::Type type, glm::vec2 at) {
    WindowEvent e;
    e.type = type;
    e.x = at.x;
    e.y = at.y;
    ForwardWindowEvent(e);
}

TEST(MouseAsFinger, PressDragAndReleaseOutsideTheWindowCarryAndLetGoOfThePiece) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    auto* slot = s.Get<SlotIngConfig>("Slot");
    Mouse(WindowEvent::PointerDown, AssemblyScene::Screen({1.5f, 0.1f, 0.0f}));
    s.w().Step();
    Node* copy = slot->ingCopy.Get();
    ASSERT_NE(copy, nullptr) << "the press reached the slot item";
    // Several mouse moves within one frame: the piece is under the last one that frame.
    for (int frame = 1; frame <= 20; ++frame) {
        const glm::vec3 to{1.5f - 0.05f * static_cast<float>(frame), 0.1f, 0.02f * frame};
        Mouse(WindowEvent::PointerMove, AssemblyScene::Screen(to + glm::vec3(0.01f, 0, 0)));
        Mouse(WindowEvent::PointerMove, AssemblyScene::Screen(to));
        s.w().Step();
        EXPECT_NEAR(copy->position().x, to.x, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(copy->position().z, to.z, 1e-3f) << "frame " << frame;
    }
    // Out past the window's edge and let go there.
    Mouse(WindowEvent::PointerMove, {-30.0f, 400.0f});
    Mouse(WindowEvent::PointerUp, {-45.0f, 410.0f});
    s.w().Step();
    EXPECT_EQ(slot->ingCopy.Get(), nullptr) << "released";
    EXPECT_FALSE(s.Get<InteractionHandler>("Slot")->isBeignPressed);
    EXPECT_TRUE(s.Get<Collider>("Slot")->enabled());
    EXPECT_EQ(Input::PressedNode(), nullptr);
}

TEST(MouseAsFinger, LosingTheWindowsFocusMidDragIsARelease) {
    AssemblyScene s;
    ASSERT_TRUE(s.Ok());
    auto* slot = s.Get<SlotIngConfig>("Slot");
    Mouse(WindowEvent::PointerDown, AssemblyScene::Screen({1.5f, 0.1f, 0.0f}));
    s.w().Step();
    ASSERT_NE(slot->ingCopy.Get(), nullptr);
    s.w().engine.SetPaused(true);
    s.w().Step();
    s.w().engine.SetPaused(false);
    s.w().Step();
    EXPECT_EQ(slot->ingCopy.Get(), nullptr);
    EXPECT_FALSE(s.Get<InteractionHandler>("Slot")->isBeignPressed);
}

}  // namespace
