/*
 * Checks how animator controllers are read from JSON: faulty text must give an error with the file
 * name, the place and the reason, and good text must load, be shared and drive a node. Faulty text
 * goes through ControllerError, while cases that need real paths write files with TempContent and
 * read them with AnimatorController::Load or through a scene in a TestWorld. Controllers are
 * cached by path, so the tests that load from files clear the cache before they end.
 */
#include <gtest/gtest.h>

#include <string>

#include "AnimProbe.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/testing/TestWorld.h"

namespace {

// Gives each row one fault, so the message cannot come from another mistake in the same text. A
// wrong value is reported at that value, as in /transitions/0/to; something missing or clashing is
// reported at the object that holds it, as in /transitions/0 for a transition with neither
// conditions nor an exit time.
TEST(AnimatorControllerFile, ErrorsNameTheFileAndThePlace) {
    struct Case {
        const char* what;
        std::string json;
        // Indexes count from 0, so the missing clip of Pop, the second state, is at
        // /states/1/clip.
        const char* at;
        // For a word outside a fixed set, the row looks for an accepted one: the JSON says cubic,
        // so a quoted "ease" must come from the error's own list and not from an echo of the bad
        // value.
        const char* says;
    };
    // Has no outer braces, so a row can add transitions, parameters or a default state around it.
    const std::string twoStates = R"("states": [{"name": "Idle"}, {"name": "Open"}])";
    const Case cases[] = {
        {"transition to a state that does not exist",
         "{" + twoStates +
             R"(, "transitions": [{"from": "Idle", "to": "Opne", "hasExitTime": true}]})",
         "at /transitions/0/to", "no state named 'Opne'"},
        {"transition from a state that does not exist",
         "{" + twoStates +
             R"(, "transitions": [{"from": "Shut", "to": "Open", "hasExitTime": true}]})",
         "at /transitions/0/from", "no state named 'Shut'"},
        {"clip file that is not there",
         R"({"states": [{"name": "Idle"}, {"name": "Pop", "clip": "anim/NoSuch.clip.json"}]})",
         "at /states/1/clip", "anim/NoSuch.clip.json"},
        {"condition on an undeclared parameter",
         "{" + twoStates +
             R"(, "transitions": [{"from": "Idle", "to": "Open", "conditions": [{"param": "opn", "equals": true}]}]})",
         "at /transitions/0/conditions/0/param", "no parameter named 'opn'"},
        {"trigger condition on a bool",
         R"({"parameters": [{"name": "open", "type": "bool"}], )" + twoStates +
             R"(, "transitions": [{"from": "Idle", "to": "Open", "conditions": [{"trigger": "open"}]}]})",
         "at /transitions/0/conditions/0", "is not a trigger"},
        {"transition that could never wait",
         "{" + twoStates + R"(, "transitions": [{"from": "Idle", "to": "Open"}]})",
         "at /transitions/0", "needs conditions"},
        {"unknown default state", "{" + twoStates + R"(, "defaultState": "Closed"})",
         "at /defaultState", "no state named 'Closed'"},
        {"two states with one name", R"({"states": [{"name": "A"}, {"name": "A"}]})",
         "at /states/1", "a second state named 'A'"},
        {"keys out of time order",
         R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "position", "keys": [
             {"t": 0.5, "v": [0, 0, 0]}, {"t": 0.2, "v": [1, 1, 1]}]}]}}]})",
         "at /states/0/clip/tracks/0/keys/1/t", "time order"},
        {"position with two numbers",
         R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "position", "keys": [
             {"t": 0, "v": [0, 0]}]}]}}]})",
         "at /states/0/clip/tracks/0/keys/0/v", "3 numbers"},
        {"unknown interpolation",
         R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "scale", "interpolation": "cubic",
             "keys": [{"t": 0, "v": 1}]}]}}]})",
         "at /states/0/clip/tracks/0/interpolation", "\"ease\""},
        {"misspelt key", R"({"states": [{"name": "A", "lopp": true}]})", "at /states/0",
         "unknown field 'lopp'"},
        {"event without method", R"({"states": [{"name": "A", "clip": {"events": [{"t": 0}]}}]})",
         "at /states/0/clip/events/0", "method"},
        {"no states", R"({"states": []})", "at /states", "non-empty"},
    };
    for (const Case& c : cases) {
        // The controller's name must come back even when the fault is a missing clip file, so that
        // message names both files.
        const std::string error = ControllerError(c.json, "anim/Door.controller.json");
        EXPECT_NE(error.find("anim/Door.controller.json"), std::string::npos)
            << c.what << ": " << error;
        EXPECT_NE(error.find(c.at), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

// Both states name one clip file, so a single load covers sharing of the clip as well as what a
// state inherits or overrides.
TEST(AnimatorControllerFile, ClipFilesLoadOnceAndControllersAreCachedByPath) {
    TempContent content;
    const std::string clip = content.Write("anim/Pop.clip.json", R"({"length": 0.5, "loop": true,
        "tracks": [{"property": "scale", "keys": [{"t": 0, "v": 0}, {"t": 0.5, "v": 1}]}]})");
    const std::string controller = content.Write("anim/Popup.controller.json", R"({"states": [
        {"name": "PopupOpen", "clip": ")" + clip + R"("},
        {"name": "PopupClose", "clip": ")" + clip + R"(", "loop": false, "speed": 2}]})");
    std::string error;
    auto a = AnimatorController::Load(controller, &error);
    ASSERT_TRUE(a) << error;
    // Compares handles, not contents: parsing the file again would give equal data in another
    // object.
    EXPECT_EQ(AnimatorController::Load(controller, &error), a);
    EXPECT_EQ(a->states[0].clip, a->states[1].clip) << "one clip file, one copy";
    EXPECT_TRUE(a->states[0].loop) << "the clip's loop is the default";
    EXPECT_FALSE(a->states[1].loop) << "the state may override it";
    EXPECT_FLOAT_EQ(a->states[1].speed, 2.0f);
    // The caches belong to the classes, not to this test, so they are emptied to keep entries for
    // temporary files away from later tests.
    AnimatorController::ClearCache();
    AnimationClip::ClearCache();
}

TEST(AnimatorControllerFile, AnimatorFromSceneLoadsItsControllerOrStopsTheLoad) {
    TempContent content;
    // PopupOpen is listed second, so starting in it shows that defaultState was read and the first
    // entry was not simply taken.
    const std::string good = content.Write("Popup.controller.json", R"({"defaultState": "PopupOpen",
        "states": [{"name": "PopupClose"}, {"name": "PopupOpen", "clip": {"length": 0.667, "tracks": [
            {"path": "Panel", "property": "scale", "keys": [{"t": 0, "v": 0}, {"t": 0.667, "v": 1}]}]}}]})");
    const std::string bad = content.Write("Broken.controller.json", R"({"states": [{"name": "A"}],
        "transitions": [{"from": "A", "to": "B", "hasExitTime": true}]})");
    const std::string settingsNode =
        R"({"name": "Settings", "components": [{"type": "Animator", "controller": ")" + good +
        R"("}], "children": [{"name": "Panel"}]})";
    TestWorld world;
    ASSERT_TRUE(world.LoadSceneText(R"({"name": "S", "nodes": [)" + settingsNode + "]}"))
        << world.lastError;
    Node* settings = world.scene->Find("Settings");
    auto* anim = settings->GetComponent<Animator>();
    ASSERT_NE(anim->GetController(), nullptr);
    EXPECT_TRUE(anim->IsInState("PopupOpen"));
    // One second runs past the 0.667 s clip, so the scale rests on its last key; a looping clip
    // would show about 0.5 here.
    world.StepSeconds(1.0f);
    EXPECT_NEAR(settings->Find("Panel")->localScale().x, 1.0f, 1e-6f);

    // A broken controller (or a missing one) stops the scene at load, naming where it is
    // used and what is wrong in it, instead of leaving an animator that never moves.
    for (const std::string& controller : {bad, content.Write("Ok.json", "{}") + ".gone"}) {
        SCOPED_TRACE(controller);
        EXPECT_FALSE(world.LoadSceneText(
            R"({"name": "S", "nodes": [)" + settingsNode +
            R"(, {"name": "Quit", "components": [{"type": "Animator", "controller": ")" +
            controller + R"("}]}]})"));
        // Settings, with its good controller, is node 0, so the fault must be placed at node 1.
        EXPECT_NE(world.lastError.find("at /nodes/1/components/0/controller: "), std::string::npos)
            << world.lastError;
        EXPECT_NE(world.lastError.find(controller), std::string::npos) << world.lastError;
    }
    EXPECT_NE(world.lastError.find("cannot be read"), std::string::npos) << world.lastError;
    AnimatorController::ClearCache();
}

// The controller has no transitions, so the change to CashTrayOpen can come only from the call
// made through the method table, and it shows without a step.
TEST(AnimatorControllerFile, PlayIsCallableByName) {
    TestWorld world;
    Node* n = world.CreateNode("Tray");
    auto* anim = n->AddComponent<Animator>();
    anim->SetController(
        ControllerFrom(R"({"states": [{"name": "TrayDefaultPos"}, {"name": "CashTrayOpen"}]})"));
    const MethodInfo* play = anim->Type()->FindMethod("Play");
    ASSERT_NE(play, nullptr);
    play->call(*anim, MethodArg{std::string("CashTrayOpen")});
    EXPECT_TRUE(anim->IsInState("CashTrayOpen"));
}

}  // namespace
