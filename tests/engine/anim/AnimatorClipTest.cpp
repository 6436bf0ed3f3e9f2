/*
 * Runs an Animator through frames of chosen length and checks which events fire and which values
 * its tracks write. Controllers come from JSON literals, and an AnimProbe records the calls, so a
 * test reads as a list of marks after each step. Time moves only through the world's Step calls,
 * which lets tests land exactly on a loop boundary or jump across several events. The later tests
 * cover nodes hidden during an event, tracks on child nodes and one-time error reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimProbe.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/testing/TestWorld.h"

namespace {

using Marks = std::vector<int>;

struct ClipFixture : ::testing::Test {
    TestWorld world;
    Node* node = nullptr;
    Animator* anim = nullptr;
    AnimProbe* probe = nullptr;
    // Puts the probe and the animator on the same node, where the events look for their method.
    // Tests that skip Play run the first state in the controller. A test that needs another layout
    // builds its nodes itself.
    void Make(const std::string& controller) {
        node = world.CreateNode("Popup");
        probe = node->AddComponent<AnimProbe>();
        anim = node->AddComponent<Animator>();
        anim->SetController(ControllerFrom(controller));
    }
};

// Events at 0, 0.5 and the very end of a 1 s clip.
const char* kEvents = R"({
  "states": [ {"name": "Once", "clip": {"length": 1, "events": [
                  {"t": 1.0, "method": "Mark", "arg": 10}, {"t": 0, "method": "Mark", "arg": 0},
                  {"t": 0.5, "method": "Mark", "arg": 5} ]}},
              {"name": "Loop", "loop": true, "clip": {"length": 1, "events": [
                  {"t": 0.25, "method": "Mark", "arg": 1}, {"t": 0.75, "method": "Mark", "arg": 3} ]}},
              {"name": "Ring", "loop": true, "clip": {"length": 1, "events": [
                  {"t": 0, "method": "Mark", "arg": 9}, {"t": 0.5, "method": "Mark", "arg": 5} ]}},
              {"name": "Silent", "clip": {"length": 1, "events": [{"t": 0.1, "method": "Nobody"}]}} ]})";

// The clip lists its events as 1.0, 0, 0.5, yet they must fire in time order. One default frame
// plus 0.45 s stays short of 0.5, and another 0.1 s crosses it.
TEST_F(ClipFixture, EventsFireOnceEachAtTheirTime) {
    Make(kEvents);
    world.Step(1);
    EXPECT_EQ(probe->marks, Marks({0})) << "the event at 0 fires on the first frame";
    world.StepSeconds(0.45f);
    EXPECT_EQ(probe->marks, Marks({0}));
    world.StepSeconds(0.1f);
    EXPECT_EQ(probe->marks, Marks({0, 5}));
    world.StepSeconds(2.0f);
    EXPECT_EQ(probe->marks, Marks({0, 5, 10})) << "the end event fires once, not every frame after";
}

TEST_F(ClipFixture, AFrameThatJumpsOverEventsStillFiresThemInOrder) {
    Make(kEvents);
    // One frame from 0 to 0.7 covers the events at 0 and 0.5. The next runs far past the 1 s end
    // and has only the end event left to fire.
    world.Step(1, 0.7f);
    EXPECT_EQ(probe->marks, Marks({0, 5}));
    world.Step(1, 5.0f);
    EXPECT_EQ(probe->marks, Marks({0, 5, 10}));
}

TEST_F(ClipFixture, LoopingClipFiresEachEventOncePerLoop) {
    Make(kEvents);
    anim->Play("Loop");
    world.StepSeconds(2.0f);
    EXPECT_EQ(probe->marks, Marks({1, 3, 1, 3}));
    probe->marks.clear();
    // Time goes from 2.0 to 4.6, crossing events at 2.25, 2.75, 3.25, 3.75 and 4.25, hence 1, 3,
    // 1, 3, 1.
    world.Step(1, 2.6f);  // one hitch over more than two loops
    EXPECT_EQ(probe->marks, Marks({1, 3, 1, 3, 1}));
}

TEST_F(ClipFixture, LoopEventAtTheStartFiresOnceAtEachWrap) {
    Make(kEvents);
    anim->Play("Ring");
    // 0.25 is exact in binary, so the eighth frame lands precisely on 2.0. The events fall at 0,
    // 0.5, 1.0, 1.5 and 2.0: the end of the second loop already fires the start of the third.
    world.Step(8, 0.25f);  // exactly two loops
    EXPECT_EQ(probe->marks, Marks({9, 5, 9, 5, 9}));
    world.Step(1, 0.25f);
    EXPECT_EQ(probe->marks, Marks({9, 5, 9, 5, 9})) << "the wrap at 2 s is not counted twice";
}

TEST_F(ClipFixture, PlayAgainFiresTheEventsAgain) {
    Make(kEvents);
    world.StepSeconds(1.5f);
    // The state is still current but finished, so this shows that Play restarts it instead of
    // being ignored.
    anim->Play("Once");
    world.StepSeconds(1.5f);
    EXPECT_EQ(probe->marks, Marks({0, 5, 10, 0, 5, 10}));
}

TEST_F(ClipFixture, EventWithoutReceiverIsReportedOnce) {
    Make(kEvents);
    anim->Play("Silent");
    world.StepSeconds(0.5f);
    // The restart reaches the event at 0.1 a second time, and the count below must still be 1.
    anim->Play("Silent");
    world.StepSeconds(0.5f);
    EXPECT_EQ(world.log.Count("'Nobody'"), 1);
    EXPECT_TRUE(world.log.Contains("Popup"));
}

TEST_F(ClipFixture, EventThatHidesTheNodeEndsTheFrameCleanly) {
    Make(kEvents);
    // The hide happens inside the event call, while the same 0.7 s frame still has the event at
    // 0.5 ahead of it.
    probe->hideValue = 0;  // the first event hides the popup
    world.Step(1, 0.7f);
    EXPECT_EQ(probe->marks, Marks({0})) << "events after the hide do not run";
    EXPECT_FALSE(node->activeSelf());
    EXPECT_TRUE(anim->IsInState("Once"));
    node->SetActive(true);
    probe->hideValue = -1;
    world.Step(1, 0.7f);
    // The first 0 is from before the hide; 0 and 5 come from the new run, which again covers 0 to
    // 0.7.
    EXPECT_EQ(probe->marks, Marks({0, 0, 5})) << "shown again: back at the default state's start";
}

TEST_F(ClipFixture, EventThatHidesAnotherAnimatorStopsItThisFrame) {
    Make(kEvents);
    // A child popup enabled after its parent: its animator comes later in the pass.
    Node* inner = world.CreateNode("Inner", node);
    auto* innerProbe = inner->AddComponent<AnimProbe>();
    inner->AddComponent<Animator>()->SetController(ControllerFrom(kEvents));
    // Both animators use the same clip with an event at 0, so innerProbe would have a mark if its
    // animator still ran in this pass.
    probe->hideValue = 0;  // the parent's first event hides both
    world.Step(1, 0.7f);
    EXPECT_EQ(probe->marks, Marks({0}));
    EXPECT_TRUE(innerProbe->marks.empty()) << "a hidden animator is not stepped later in the pass";
    probe->hideValue = -1;
    node->SetActive(true);
    world.Step(1, 0.7f);
    EXPECT_EQ(innerProbe->marks, Marks({0, 5})) << "shown again, it runs from the next pass on";
}

TEST_F(ClipFixture, EventsFromContentCallOperationsWithArguments) {
    TestWorld& w = world;
    // The components are created from their type names, so the probe has to be registered under
    // "AnimProbe" for this to load.
    ASSERT_TRUE(w.LoadSceneText(R"({"name": "S", "nodes": [{"name": "Car", "components": [
        {"type": "AnimProbe"}, {"type": "Animator", "controller": ""}]}]})"))
        << w.lastError;
    Node* car = w.scene->Find("Car");
    auto* a = car->GetComponent<Animator>();
    // The clip gives no length, and its events at 0.1 and 0.2 must fire all the same.
    a->SetController(ControllerFrom(R"({"states": [{"name": "Arrive", "clip": {"events": [
        {"t": 0.1, "method": "Ping"}, {"t": 0.2, "method": "Mark", "arg": 42}]}}]})"));
    w.StepSeconds(0.3f);
    EXPECT_EQ(car->GetComponent<AnimProbe>()->pings, 1);
    EXPECT_EQ(car->GetComponent<AnimProbe>()->marks, Marks({42}));
}

const char* kTracks = R"({
  "states": [ {"name": "Show", "clip": {"length": 1, "tracks": [
      {"path": "", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [10, -4, 2]}]},
      {"path": "Panel", "property": "scale", "interpolation": "ease",
       "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 2}]},
      {"path": "Panel", "property": "rotation", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [0, 0, 90]}]},
      {"path": "Panel/Lid", "property": "active", "keys": [{"t": 0, "v": true}, {"t": 0.6, "v": false}]},
      {"path": "Panel", "property": "color", "keys": [{"t": 0, "v": "#000000"}, {"t": 1, "v": [1, 0.5, 0, 0.5]}]},
      {"path": "Panel", "property": "fillAmount", "interpolation": "step",
       "keys": [{"t": 0, "v": 0}, {"t": 0.5, "v": 1}]},
      {"path": "Panel", "property": "anchoredPosition", "keys": [{"t": 0, "v": [0, 0]}, {"t": 1, "v": [100, 50]}]}
  ]}}]})";

TEST_F(ClipFixture, TracksWritePropertiesWithTheirInterpolation) {
    node = world.CreateNode("Popup");
    Node* panel = world.CreateNode("Panel", node);
    Node* lid = world.CreateNode("Lid", panel);
    // Starts inactive so that the true expected in the first row can only come from the "active"
    // track.
    lid->SetActive(false);
    auto* ui = panel->AddComponent<AnimProbe>();
    anim = node->AddComponent<Animator>();
    anim->SetController(ControllerFrom(kTracks));

    // One frame: dt is the step to take, the other fields are the values expected after it. The
    // steps add up, so the rows are checked at 0.25, 0.5, 0.75 and past the end.
    struct Row {
        float dt;
        glm::vec3 position;
        float scale;
        float roll;
        bool lidActive;
        glm::vec4 color;
        float fill;
        glm::vec2 anchored;
    };
    // At 0.25 the scale is 2 * 0.15625 = 0.3125 and alpha goes from 1 towards 0.5, giving 0.875,
    // because "#000000" is opaque. The lid switches off at 0.6, so it is still on at 0.5 and off
    // at 0.75. The last step overshoots to 1.25 and must hold the final keys.
    const Row rows[] = {
        // scale eases: smoothstep(0.25) = 0.15625; fill steps at 0.5.
        {0.25f,
         {2.5f, -1.0f, 0.5f},
         2 * 0.15625f,
         22.5f,
         true,
         {0.25f, 0.125f, 0, 0.875f},
         0,
         {25, 12.5f}},
        {0.25f, {5, -2, 1}, 1.0f, 45, true, {0.5f, 0.25f, 0, 0.75f}, 1, {50, 25}},
        {0.25f,
         {7.5f, -3, 1.5f},
         2 * 0.84375f,
         67.5f,
         false,
         {0.75f, 0.375f, 0, 0.625f},
         1,
         {75, 37.5f}},
        {0.50f, {10, -4, 2}, 2, 90, false, {1, 0.5f, 0, 0.5f}, 1, {100, 50}},
    };
    for (const Row& r : rows) {
        world.Step(1, r.dt);
        const float t = anim->GetCurrentStateTime();
        const glm::vec3 p = node->localPosition();
        EXPECT_NEAR(p.x, r.position.x, 1e-4f) << t;
        EXPECT_NEAR(p.y, r.position.y, 1e-4f) << t;
        EXPECT_NEAR(p.z, r.position.z, 1e-4f) << t;
        EXPECT_NEAR(panel->localScale().x, r.scale, 1e-4f) << t;
        // The scale keys are single numbers, so x and z are both checked to see that the value
        // reaches more than one axis.
        EXPECT_NEAR(panel->localScale().z, r.scale, 1e-4f) << t;
        EXPECT_NEAR(panel->localEulerAngles().z, r.roll, 1e-3f) << t;
        EXPECT_EQ(lid->activeSelf(), r.lidActive) << t;
        // The colour must reach the node's mesh even though the probe claims the property; the
        // checks below see the same values offered to the probe.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(panel->mesh.color[i], r.color[i], 1e-4f) << t;
        const auto* colour = ui->Last("color");
        ASSERT_NE(colour, nullptr);
        ASSERT_EQ(colour->values.size(), 4u) << "UI behaviours are offered rgba";
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(colour->values[static_cast<std::size_t>(i)], r.color[i], 1e-4f) << t;
        const auto* fill = ui->Last("fillAmount");
        ASSERT_NE(fill, nullptr);
        ASSERT_EQ(fill->values.size(), 1u);
        EXPECT_FLOAT_EQ(fill->values[0], r.fill) << t;
        const auto* anchored = ui->Last("anchoredPosition");
        ASSERT_NE(anchored, nullptr);
        ASSERT_EQ(anchored->values.size(), 2u);
        EXPECT_NEAR(anchored->values[0], r.anchored.x, 1e-3f) << t;
        EXPECT_NEAR(anchored->values[1], r.anchored.y, 1e-3f) << t;
    }
    // Finished: no more writes, so code may take the nodes over.
    const std::size_t calls = ui->props.size();
    // Moved away from the final key at (10, -4, 2), so a single further write would show up in the
    // position check below.
    node->SetLocalPosition({0, 0, 0});
    world.Step(5);
    EXPECT_EQ(ui->props.size(), calls);
    EXPECT_EQ(node->localPosition(), glm::vec3(0.0f));
}

TEST_F(ClipFixture, UnclaimedPropertyAndMissingPathAreReportedOnce) {
    node = world.CreateNode("Popup");
    auto* p = node->AddComponent<AnimProbe>();
    // The probe now refuses what it is offered, which leaves "glow" without a taker. "Ghost" names
    // a child that does not exist.
    p->claims = false;
    anim = node->AddComponent<Animator>();
    anim->SetController(
        ControllerFrom(R"({"states": [{"name": "A", "loop": true, "clip": {"tracks": [
        {"property": "glow", "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 1}]},
        {"path": "Ghost", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0]}]}]}}]})"));
    world.StepSeconds(2.5f);
    // The looping run and this restart give both problems many frames to be reported again, yet
    // each may appear in the log only once.
    anim->Play("A");
    world.StepSeconds(0.5f);
    EXPECT_EQ(world.log.Count("'glow'"), 1);
    EXPECT_EQ(world.log.Count("'Ghost'"), 1);
}

}  // namespace
