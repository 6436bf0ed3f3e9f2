// Pointer events on colliders in the world, the per-frame queries and axes, the bot
// helpers, and pointer input that makes no sense.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "../ui/UITestSupport.h"
#include "InputTestSupport.h"
#include "engine/core/Layers.h"
#include "engine/ui/Button.h"

using namespace inputtest;
using namespace uitest;

namespace {

// Holds one world with a camera, two boxes and one event list that both pointer logs append to, so
// the order of events across nodes can be checked. Members initialise in declaration order: w and
// events must stay above the nodes and logs built from them.
struct WorldFixture {
    TestWorld w;
    std::vector<std::string> events;
    Node* camera = AddCamera(w);
    Node* box = AddBox(w, "Pan", {0, 0, 0});
    Node* other = AddBox(w, "Plate", {0, 4, 0});
    PointerLog* boxLog = box->AddComponent<PointerLog>(&events);

    WorldFixture() { other->AddComponent<PointerLog>(&events); }
    // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. If the
    // lookup fails, the test goes on with whatever p holds, and the node's name is in the message.
    glm::vec2 ScreenOf(Node* n) {
        glm::vec2 p{-1.0f};
        EXPECT_TRUE(Input::ScreenPositionOf(n, p)) << n->name;
        return p;
    }
};

TEST(PointerOnCollider, PressDragReleaseReachThePressedNode) {
    WorldFixture f;
    const glm::vec2 at = f.ScreenOf(f.box);
    // A box at the world origin projects to (270, 480), which is why later tests tap that pixel
    // directly.
    EXPECT_NEAR(at.x, 270.0f, 0.5f);
    EXPECT_NEAR(at.y, 480.0f, 0.5f);

    Input::InjectPointer(PointerPhase::Down, at);
    f.w.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::IsPointerOverUI());
    EXPECT_EQ(Input::PressedNode(), f.box);
    EXPECT_EQ(f.boxLog->lastPress, at);

    f.w.Step();  // held still: no drag
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    // Both positions are offsets from the press point, while a drag reports the change since the
    // previous one. Going from (5, 0) to (5, -8) therefore gives (0, -8), not (5, -8).
    Input::InjectPointer(PointerPhase::Move, at + glm::vec2(5, 0));
    f.w.Step();
    Input::InjectPointer(PointerPhase::Move, at + glm::vec2(5, -8));
    f.w.Step();
    ASSERT_EQ(f.boxLog->drags.size(), 2u);
    EXPECT_EQ(f.boxLog->drags[0], glm::vec2(5, 0));
    EXPECT_EQ(f.boxLog->drags[1], glm::vec2(0, -8));

    // The release repeats the last move's position, so it adds no third drag, and it is still over
    // the box, so a click follows.
    Input::InjectPointer(PointerPhase::Up, at + glm::vec2(5, -8));
    f.w.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(f.events, (std::vector<std::string>{"Pan.Enter", "Pan.Down", "Pan.Drag", "Pan.Drag",
                                                  "Pan.Up", "Pan.Click"}));
    f.w.Step();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST(PointerOnCollider, ReleaseElsewhereReachesThePressedNodeWithoutAClick) {
    WorldFixture f;
    const glm::vec2 pan = f.ScreenOf(f.box);
    const glm::vec2 plate = f.ScreenOf(f.other);
    // All three events are queued before a single step and must be played in order within that
    // frame. The pressed box keeps the drag and the release although the pointer is over the plate
    // by then; the plate hears just the hover.
    Input::InjectPointer(PointerPhase::Down, pan);
    Input::InjectPointer(PointerPhase::Move, plate);
    Input::InjectPointer(PointerPhase::Up, plate);
    f.w.Step();
    EXPECT_EQ(f.events, (std::vector<std::string>{"Pan.Enter", "Pan.Down", "Pan.Drag", "Pan.Exit",
                                                  "Plate.Enter", "Pan.Up"}));
    // Moving off into the sky ends the hover.
    f.events.clear();
    Input::InjectPointer(PointerPhase::Move, {5, 950});
    f.w.Step();
    EXPECT_EQ(f.events, std::vector<std::string>{"Plate.Exit"});
}

TEST(PointerOnCollider, OnlyLayersTheCameraDrawsAndNotIgnoreRaycastArePicked) {
    WorldFixture f;
    const glm::vec2 pan = f.ScreenOf(f.box);
    f.box->layer = Layers::Find("Ignore Raycast");
    Tap(f.w, pan);
    EXPECT_TRUE(f.events.empty());
    const int hidden = Layers::FromName("InputTestHidden");
    // Replaces the Ignore Raycast layer, so that from here on the camera's culling mask alone can
    // block the pick. The mask clears the one bit of this layer.
    f.box->layer = hidden;
    f.camera->GetComponent<Camera>()->cullingMask = ~(1u << hidden);
    Tap(f.w, pan);
    EXPECT_TRUE(f.events.empty()) << "what the camera does not draw cannot be touched";
    // The counter-check: with the full mask the same tap gives Enter, Down, Up and Click. Getting
    // an Enter here also shows that the two blocked taps left no hover behind.
    f.camera->GetComponent<Camera>()->cullingMask = ~0u;
    Tap(f.w, pan);
    EXPECT_EQ(f.events.size(), 4u);
}

TEST(PointerOnCollider, AUIButtonInFrontWinsThePress) {
    WorldFixture f;
    Node* canvas = AddCanvas(f.w);
    Node* b = AddElement(f.w, canvas, "Pause", {.size = {200, 200}});
    int clicks = 0;
    b->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    const glm::vec2 pan = f.ScreenOf(f.box);
    Tap(f.w, pan);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(f.events.empty());
    // A press that starts on the button and ends over the pan clicks neither.
    Input::InjectPointer(PointerPhase::Down, pan);
    // The press belongs to the button, so the release over the plate gives it neither Up nor
    // Click. Hover is tracked apart from the press, which is why Plate.Enter still arrives.
    Input::InjectPointer(PointerPhase::Up, f.ScreenOf(f.other));
    f.w.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(f.events, std::vector<std::string>{"Plate.Enter"});
}

TEST(PointerAxes, MovementIsInTwentiethsOfTheWidthWithYUp) {
    WorldFixture f;
    Input::InjectPointer(PointerPhase::Down, {100, 500});
    f.w.Step();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f) << "touching down is no movement";
    Input::InjectPointer(PointerPhase::Move, {127, 500});
    // One axis unit is 27 pixels here, a twentieth of a 540 pixel width. The two moves add up to x
    // 100 to 154 and y 500 to 446, so both axes read 54 / 27 = 2. Pixel y grows downwards, hence
    // the sign flip on Mouse Y but not in pointerDelta.
    Input::InjectPointer(PointerPhase::Move, {127 + 27, 446});  // coalesced with the first
    f.w.Step();
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 2.0f, 1e-5f);
    EXPECT_NEAR(Input::GetAxis("Mouse Y"), 2.0f, 1e-5f);
    EXPECT_EQ(Input::pointerDelta(), glm::vec2(54, -54));
    EXPECT_EQ(Input::mousePosition(), glm::vec2(154, 446));
    f.w.Step();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::pointerDelta(), glm::vec2(0.0f));

    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(f.w.log.Count("unknown axis 'Horizontal'"), 1) << "logged once";
    // Button numbers other than 0, negative ones included, must read as not pressed.
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(-1));
}

TEST(PointerHelpers, ScreenPositionsAndClicksForTheBot) {
    WorldFixture f;
    Node* behind = AddBox(f.w, "Behind", {0, 0, -20});
    Node* offscreen = AddBox(f.w, "Far", {200, 0, 0});
    glm::vec2 p;
    EXPECT_FALSE(Input::ScreenPositionOf(behind, p));
    EXPECT_FALSE(Input::ScreenPositionOf(offscreen, p));
    EXPECT_FALSE(Input::ScreenPositionOf(nullptr, p));
    EXPECT_FALSE(Input::PressOnNode(behind));
    // An inactive node must be refused by the helper itself, before any event is queued.
    f.other->SetActive(false);
    EXPECT_FALSE(Input::ClickNode(f.other));

    // The helpers queue input just as InjectPointer does, so nothing is visible until the next
    // step. ReleasePointer takes no position and lets go where the pointer is, which makes this a
    // click.
    EXPECT_TRUE(Input::PressOnNode(f.box));
    f.w.Step();
    EXPECT_EQ(Input::PressedNode(), f.box);
    Input::ReleasePointer();
    f.w.Step();
    EXPECT_EQ(f.events, (std::vector<std::string>{"Pan.Enter", "Pan.Down", "Pan.Up", "Pan.Click"}));

    f.events.clear();
    // Queues press and release together, so one step delivers both. There is no second Pan.Enter
    // because the pointer never left the box.
    EXPECT_TRUE(Input::ClickNode(f.box));
    f.w.Step();
    EXPECT_EQ(f.events, (std::vector<std::string>{"Pan.Down", "Pan.Up", "Pan.Click"}));
}

TEST(PointerFocus, LosingFocusLetsGoWithoutAClick) {
    WorldFixture f;
    Input::PressOnNode(f.box);
    f.w.Step();
    // Pausing the engine plays the part of losing focus. The held node gets its Up so that it can
    // clean up, but no Click, since the user did not finish the tap.
    f.w.engine.SetPaused(true);
    f.w.Step();
    f.w.engine.SetPaused(false);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(f.events, (std::vector<std::string>{"Pan.Enter", "Pan.Down", "Pan.Up"}));
    f.w.engine.SetPaused(true);  // nothing held: nothing to let go
    f.w.Step();
    EXPECT_EQ(f.events.size(), 3u);
}

// Behaviours that pull the ground away while being pressed.
class Vanisher : public Behaviour {
public:
    void OnPointerDown(const PointerEventData&) override { node()->SetActive(false); }
};
// Destroys its node from Up as well as Click, so a release that reaches both handlers asks for the
// same destruction twice.
class SelfDestroyer : public Behaviour {
public:
    void OnPointerClick(const PointerEventData&) override { Destroy(node()); }
    void OnPointerUp(const PointerEventData&) override { Destroy(node()); }
};
// Unloads the scene that holds the very node whose handler is running. The field w has to be set
// before the first press.
class SceneUnloader : public Behaviour {
public:
    TestWorld* w = nullptr;
    void OnPointerDown(const PointerEventData&) override { w->engine.UnloadScene(w->scene); }
};

TEST(PointerRobustness, TargetsThatVanishMidPressAreLeftAlone) {
    WorldFixture f;
    f.box->AddComponent<Vanisher>();
    Tap(f.w, {270, 480});
    EXPECT_EQ(f.events, (std::vector<std::string>{"Pan.Enter", "Pan.Down"}))
        << "an inactive node hears nothing more";

    // Takes the same spot as Pan, which is inactive by now and no longer in the way of the pick.
    Node* gone = AddBox(f.w, "Gone", {0, 0, 0});
    gone->AddComponent<SelfDestroyer>();
    Tap(f.w, {270, 480});
    f.w.Step();
    Tap(f.w, {270, 480});
    EXPECT_EQ(f.w.engine.Find("Gone"), nullptr);

    // A log sits on each side of the unloader, so the node still has another listener when its
    // scene goes away in the middle of the event.
    Node* unloading = AddBox(f.w, "Unloading", {0, 0, 0});
    unloading->AddComponent<PointerLog>(&f.events);
    unloading->AddComponent<SceneUnloader>()->w = &f.w;
    unloading->AddComponent<PointerLog>(&f.events);
    Tap(f.w, {270, 480});
    EXPECT_EQ(f.w.engine.Find("Pan"), nullptr);
    Tap(f.w, {270, 480});  // no camera, nothing left: still fine
}

TEST(PointerRobustness, StormsOfNonsenseNeitherCrashNorWedgeTheInput) {
    WorldFixture f;
    Node* canvas = AddCanvas(f.w);
    Node* b = AddElement(
        f.w, canvas, "Corner",
        {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .size = {200, 200}, .pos = {100, 100}});
    int clicks = 0;
    b->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

    // The fixed seed repeats the same storm on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-100.0f, 1100.0f);
    const float nasty[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), -1e30f, 3e7f, -0.0f};
    for (int frame = 0; frame < 20; ++frame) {
        for (int i = 0; i < 3000; ++i) {
            const auto phase = static_cast<PointerPhase>(rng() % 3);
            glm::vec2 p{coord(rng), coord(rng)};
            // About one position in ten gets one coordinate replaced by NaN, infinity, a huge
            // value or negative zero.
            if (rng() % 10 == 0) p[rng() % 2] = nasty[rng() % 5];
            Input::InjectPointer(phase, p);
        }
        // A phase outside the 0 to 2 drawn above must be survived too.
        Input::InjectPointer(static_cast<PointerPhase>(42), {1, 1});
        f.w.Step();
    }
    EXPECT_TRUE(f.w.log.Contains("dropped")) << "the storm was noticed";

    // The storm may have left the finger down; once it is up, further ups without downs and
    // moves are harmless.
    Input::ReleasePointer();
    f.w.Step();
    EXPECT_FALSE(Input::GetMouseButton(0));
    Input::ReleasePointer();
    Input::InjectPointer(PointerPhase::Up, {5, 5});
    Input::InjectPointer(PointerPhase::Move, {7, 7});
    f.w.Step();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));

    // Afterwards a plain tap works as ever.
    const int before = clicks;
    // The last move went to (7, 7), away from Pan, so the tap has to start with a fresh Pan.Enter.
    f.events.clear();
    Tap(f.w, {270, 480});
    EXPECT_EQ(f.events, (std::vector<std::string>{"Pan.Enter", "Pan.Down", "Pan.Up", "Pan.Click"}));
    Tap(f.w, {50, 910});
    EXPECT_EQ(clicks, before + 1);
}

}  // namespace

TEST(KeyInput, APressIsSeenForOneFrameByEveryReader) {
    TestWorld w;
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    // Injecting merely queues the key. The next step publishes it for that frame, and the step
    // after that takes it away again.
    Input::InjectKey(KeyCode::Escape);
    Input::InjectKey(KeyCode::Escape);  // two presses before a frame are one
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "seen from the next frame on";
    w.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << "asking does not use it up";
    w.Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
}
