/*
 * Checks the animator's state machine at run time: parameters, triggers and exit times choose the
 * state, and Play, speed, time scale and disabling act on its clock. A test builds a controller
 * from JSON with Make, changes the animator, steps the world and then reads back the state name or
 * time. Transitions are taken while the world steps, whereas Play shows its result at once. An
 * empty state lasts 1 s, so for those states normalized time and seconds are the same number.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AnimProbe.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Time.h"
#include "engine/testing/TestWorld.h"

namespace {

// Idle <-> Open on a bool, Idle <-> Fired on one trigger, Any -> Closed on a bool, Closed
// leaves by exit time (an empty state lasts 1 s), Idle -> Fast on a float.
const char* kDoor = R"({
  "parameters": [ {"name": "open", "type": "bool"}, {"name": "close", "type": "bool"},
                  {"name": "go", "type": "trigger"}, {"name": "level", "type": "float"} ],
  "defaultState": "Idle",
  "states": [ {"name": "Open", "clip": {"length": 1}}, {"name": "Idle"}, {"name": "Fired"},
              {"name": "Closed"}, {"name": "Fast"} ],
  "transitions": [
    {"from": "Idle", "to": "Open", "conditions": [{"param": "open", "equals": true}]},
    {"from": "Open", "to": "Idle", "conditions": [{"param": "open", "equals": false}]},
    {"from": "Idle", "to": "Fired", "conditions": [{"trigger": "go"}]},
    {"from": "Fired", "to": "Idle", "conditions": [{"trigger": "go"}]},
    {"from": "Any", "to": "Closed", "conditions": [{"param": "close", "equals": true}]},
    {"from": "Closed", "to": "Idle", "hasExitTime": true, "exitTime": 1.0},
    {"from": "Idle", "to": "Fast", "conditions": [{"param": "level", "greater": 0.5}]},
    {"from": "Fast", "to": "Idle", "conditions": [{"param": "level", "less": 0.5}]}
  ]})";

// Gives each test a new world. The node and animator pointers stay null until Make is called,
// which every test does first because the controller text differs between tests.
struct AnimatorFixture : ::testing::Test {
    TestWorld world;
    Node* node = nullptr;
    Animator* anim = nullptr;
    // The node is named Door because log messages are later searched for that name.
    void Make(const char* controller) {
        node = world.CreateNode("Door");
        anim = node->AddComponent<Animator>();
        anim->SetController(ControllerFrom(controller));
    }
};

// Walks one animator through the kDoor graph. Idle is not the first state listed there, so the
// first row also shows that defaultState is obeyed.
TEST_F(AnimatorFixture, ParameterChangesDriveTransitions) {
    Make(kDoor);
    struct Row {
        const char* what;
        std::function<void(Animator&)> act;
        int frames;
        const char* state;
    };
    // Rows run in order on the same animator and pass on state, parameters and time, so a row
    // cannot be moved or dropped alone. A trigger set in Open is kept, as no transition from there
    // asks for it; once open goes false, two frames take Open to Idle and then Idle to Fired.
    const Row rows[] = {
        {"starts in the default state", [](Animator&) {}, 1, "Idle"},
        {"bool true takes Idle to Open", [](Animator& a) { a.SetBool("open", true); }, 1, "Open"},
        {"it stays while the bool holds", [](Animator&) {}, 30, "Open"},
        {"bool false takes it back", [](Animator& a) { a.SetBool("open", false); }, 1, "Idle"},
        {"a trigger fires once", [](Animator& a) { a.SetTrigger("go"); }, 1, "Fired"},
        {"and is used up: the way back waits", [](Animator&) {}, 10, "Fired"},
        {"a second trigger goes back", [](Animator& a) { a.SetTrigger("go"); }, 1, "Idle"},
        {"a trigger with no way out waits for one", [](Animator& a) { a.SetBool("open", true); }, 1,
         "Open"},
        {"", [](Animator& a) { a.SetTrigger("go"); }, 3, "Open"},
        {"and is taken once the state allows it", [](Animator& a) { a.SetBool("open", false); }, 2,
         "Fired"},
        {"ResetTrigger cancels a waiting trigger",
         [](Animator& a) {
             // Set and reset with no step between, so the trigger is gone before a transition can
             // use it.
             a.SetTrigger("go");
             a.ResetTrigger("go");
         },
         3, "Fired"},
        {"", [](Animator& a) { a.SetTrigger("go"); }, 1, "Idle"},
        {"Any-state transition from anywhere", [](Animator& a) { a.SetBool("open", true); }, 1,
         "Open"},
        {"", [](Animator& a) { a.SetBool("close", true); }, 1, "Closed"},
        {"Any does not re-enter the state it leads to", [](Animator&) {}, 20, "Closed"},
        {"exit time: still there just before 1 s",
         [](Animator& a) {
             // With close still true, Any would pull the animator from Idle back to Closed; with
             // open still true, Idle would pass on to Open. The 20 frames of the row above and the
             // 38 here make 58, about 0.97 s at 60 frames a second, and the next row's 2 reach 1
             // s.
             a.SetBool("close", false);
             a.SetBool("open", false);
         },
         38, "Closed"},
        {"and out once the empty state's second is up", [](Animator&) {}, 2, "Idle"},
        {"float above the threshold", [](Animator& a) { a.SetFloat("level", 0.75f); }, 1, "Fast"},
        {"float below it", [](Animator& a) { a.SetFloat("level", 0.25f); }, 1, "Idle"},
    };
    for (const Row& r : rows) {
        r.act(*anim);
        world.Step(r.frames);
        EXPECT_EQ(anim->GetCurrentStateName(), r.state) << r.what;
        EXPECT_TRUE(anim->IsInState(r.state)) << r.what;
    }
    EXPECT_FALSE(anim->GetBool("go")) << "every trigger set above was used or reset";
}

// An exit time below 1 on a looping state comes round once per loop: 0.8, then 1.8, then 2.8. When
// the condition turns true after this loop's point has passed, the animator must wait for the next
// one and not leave at once.
TEST_F(AnimatorFixture, ExitTimeOnLoopingStateWaitsForThatPointOfALoop) {
    Make(R"({
      "parameters": [ {"name": "stop", "type": "bool"} ],
      "states": [ {"name": "Spin", "clip": {"length": 0.5}, "loop": true}, {"name": "Rest"} ],
      "transitions": [ {"from": "Spin", "to": "Rest", "hasExitTime": true, "exitTime": 0.8,
                        "conditions": [{"param": "stop", "equals": true}]} ]})");
    world.Step(1, 0.45f);  // normalized 0.9: past this loop's 0.8
    anim->SetBool("stop", true);
    world.Step(1, 0.25f);  // 1.4
    EXPECT_TRUE(anim->IsInState("Spin"));
    // (0.45 + 0.25) / 0.5 = 1.4, so normalized time goes on counting over loops and does not wrap
    // to 0.4.
    EXPECT_NEAR(anim->GetCurrentStateNormalizedTime(), 1.4f, 1e-5f);
    world.Step(1, 0.25f);  // 1.9: crossed 1.8
    EXPECT_TRUE(anim->IsInState("Rest"));
}

TEST_F(AnimatorFixture, ExitTimeOfAClipStateFollowsItsLengthAndSpeed) {
    Make(R"({
      "states": [ {"name": "Pop", "clip": {"length": 0.5}, "speed": 2}, {"name": "Idle"} ],
      "transitions": [ {"from": "Pop", "to": "Idle", "hasExitTime": true, "exitTime": 1} ]})");
    world.Step(1, 0.2f);  // 0.4 s of clip at double speed
    EXPECT_TRUE(anim->IsInState("Pop"));
    EXPECT_NEAR(anim->GetCurrentStateNormalizedTime(), 0.8f, 1e-5f);
    // 0.05 s at speed 2 adds 0.1 s of clip, which makes 0.5 of 0.5 s and reaches exit time 1.
    world.Step(1, 0.05f);
    EXPECT_TRUE(anim->IsInState("Idle"));
}

TEST_F(AnimatorFixture, PlayOfUnknownStateLogsAndChangesNothing) {
    Make(kDoor);
    anim->Play("Fired");
    // Moves the clock off 0, since a wrongly restarted state would otherwise look the same as an
    // untouched one.
    world.Step(1, 0.25f);
    const float before = anim->GetCurrentStateNormalizedTime();
    // Drops earlier messages so that the count of 1 belongs to the failed Play alone.
    world.log.Clear();
    anim->Play("PopupClsoe");
    EXPECT_EQ(world.log.ErrorCount(), 1);
    EXPECT_TRUE(world.log.Contains("PopupClsoe"));
    EXPECT_TRUE(world.log.Contains("Door"));
    EXPECT_TRUE(anim->IsInState("Fired"));
    EXPECT_FLOAT_EQ(anim->GetCurrentStateNormalizedTime(), before);
}

// Play on the state already running starts it again from 0, and the second argument is a
// normalized start time.
TEST_F(AnimatorFixture, PlayRestartsAndPlayAtStartsPartWay) {
    Make(kDoor);
    anim->Play("Fired");
    world.Step(1, 0.5f);
    EXPECT_NEAR(anim->GetCurrentStateNormalizedTime(), 0.5f, 1e-6f);
    anim->Play("Fired");
    EXPECT_FLOAT_EQ(anim->GetCurrentStateNormalizedTime(), 0.0f);
    anim->Play("Fired", 0.75f);
    EXPECT_NEAR(anim->GetCurrentStateNormalizedTime(), 0.75f, 1e-6f);
}

// Both calls must leave the real open parameter alone; if either had set it, Idle would have moved
// to Open within the two frames.
TEST_F(AnimatorFixture, UnknownParameterWarnsAndIsIgnored) {
    Make(kDoor);
    anim->SetBool("opne", true);
    anim->SetTrigger("open");  // a bool, not a trigger
    EXPECT_TRUE(world.log.Contains("opne"));
    EXPECT_TRUE(world.log.Contains("is not a trigger"));
    world.Step(2);
    EXPECT_TRUE(anim->IsInState("Idle"));
    EXPECT_FALSE(anim->GetBool("open"));
}

// The clock advances by frame time x time scale x the animator's speed: 0.2 x 0.5 gives 0.1, and
// later 0.1 x 3 adds 0.3 to make 0.4.
TEST_F(AnimatorFixture, ScaledTimeAndSpeedMoveTheClock) {
    Make(kDoor);
    anim->Play("Fired");
    Time::timeScale = 0.0f;
    world.Step(10);
    EXPECT_FLOAT_EQ(anim->GetCurrentStateTime(), 0.0f) << "a time scale of 0 freezes animators";
    Time::timeScale = 0.5f;
    world.Step(1, 0.2f);
    EXPECT_NEAR(anim->GetCurrentStateTime(), 0.1f, 1e-6f);
    // Put back to 1 so that the speed checks below are measured alone.
    Time::timeScale = 1.0f;
    anim->speed = 0.0f;
    world.Step(5);
    EXPECT_NEAR(anim->GetCurrentStateTime(), 0.1f, 1e-6f) << "speed 0 freezes, as a paused pour";
    anim->speed = 3.0f;
    world.Step(1, 0.1f);
    EXPECT_NEAR(anim->GetCurrentStateTime(), 0.4f, 1e-6f);
}

TEST_F(AnimatorFixture, DisablingGoesBackToTheDefaultStateUnlessKept) {
    Make(kDoor);
    anim->SetBool("open", true);
    world.Step(1);
    ASSERT_TRUE(anim->IsInState("Open"));
    node->SetActive(false);
    // Read without a step, so the reset is part of disabling. Clearing open matters as well: left
    // true, it would send Idle to Open once the node is shown.
    EXPECT_TRUE(anim->IsInState("Idle"));
    EXPECT_FALSE(anim->GetBool("open"));
    // Played while hidden: shown with that state.
    anim->Play("Fired");
    node->SetActive(true);
    world.Step(1);
    EXPECT_TRUE(anim->IsInState("Fired"));

    // From here both the state and the parameters must outlast the node being switched off and on.
    anim->keepStateOnDisable = true;
    anim->SetBool("close", true);
    world.Step(1);
    node->SetActive(false);
    node->SetActive(true);
    EXPECT_TRUE(anim->IsInState("Closed"));
    EXPECT_TRUE(anim->GetBool("close"));
}

TEST_F(AnimatorFixture, InactiveAnimatorDoesNotStep) {
    Make(kDoor);
    anim->Play("Fired");
    anim->SetEnabled(false);
    // Played again after disabling, so the state is Fired at time 0 whatever disabling did to it.
    // Fired leaves on a trigger alone, so no transition disturbs the clock.
    anim->Play("Fired");
    world.Step(30);
    EXPECT_FLOAT_EQ(anim->GetCurrentStateTime(), 0.0f);
    anim->SetEnabled(true);
    world.Step(1, 0.25f);
    EXPECT_NEAR(anim->GetCurrentStateTime(), 0.25f, 1e-6f);
}

}  // namespace
