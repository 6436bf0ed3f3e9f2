/*
 * Checks timelines, which move a camera, show and hide nodes, set properties and send events along
 * one clock. A test attaches an asset made from JSON, calls Play and steps the world; the first
 * frame after Play shows time 0 and later frames advance it. While a timeline plays a camera track
 * it drives the camera in place of CameraBrain, which takes over again afterwards. Events reach an
 * AnimProbe, whose marks record what fired and in which order. Other tests cover wrap modes,
 * loading from files, error messages and refused plays.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "AnimProbe.h"
#include "engine/anim/Timeline.h"
#include "engine/anim/TimelineAsset.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/testing/TestWorld.h"

namespace {

using Marks = std::vector<int>;

// Home view -> order station: from wherever the camera is, through a fixed pose, onto the
// station's virtual camera; the car shows up half a second in.
const char* kToMenu = R"({
  "tracks": [
    {"type": "camera", "path": "/Main Camera", "interpolation": "linear", "keys": [
       {"t": 0}, {"t": 1, "position": [0, 10, 0], "rotation": [0, 90, 0], "fieldOfView": 30},
       {"t": 2, "at": "/MenuCam"}]},
    {"type": "activation", "path": "/Car", "intervals": [[0.5, 2]]},
    {"type": "activation", "path": "/Banner", "intervals": [[0.25, 0.75], [1.25, 1.5]],
     "postPlayback": "revert"}
  ],
  "events": [{"t": 1.0, "path": "/Director", "method": "Mark", "arg": 7}]})";

// Holds a camera with its brain, a live home station, an inactive menu station and two hidden
// nodes for the activation tracks. The timeline and the probe share the Director node, which the
// event in kToMenu names as its target.
struct TimelineFixture : ::testing::Test {
    TestWorld world;
    Node* cam = nullptr;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
    VirtualCamera* play = nullptr;
    VirtualCamera* menu = nullptr;
    Node* car = nullptr;
    Node* banner = nullptr;
    Timeline* timeline = nullptr;
    AnimProbe* probe = nullptr;

    void SetUp() override {
        cam = world.CreateNode("Main Camera");
        camera = cam->AddComponent<Camera>();
        brain = cam->AddComponent<CameraBrain>();
        Node* p = world.CreateNode("PlayCam");
        p->SetPosition({0, 2, -10});
        play = p->AddComponent<VirtualCamera>();
        Node* m = world.CreateNode("MenuCam");
        m->SetPosition({4, 3, 8});
        m->SetEulerAngles({10, 180, 0});
        menu = m->AddComponent<VirtualCamera>();
        menu->fieldOfView = 45;
        m->SetActive(false);  // reached by the timeline, not by the brain
        car = world.CreateNode("Car");
        car->SetActive(false);
        banner = world.CreateNode("Banner");
        banner->SetActive(false);
        Node* d = world.CreateNode("Director");
        probe = d->AddComponent<AnimProbe>();
        timeline = d->AddComponent<Timeline>();
        timeline->SetAsset(TimelineFrom(kToMenu));
        // One frame lets the brain put the camera on PlayCam, since the first camera key has no
        // pose and starts from wherever the camera is. If the assertion below fails, the test body
        // is not run.
        world.Step(1);
        ASSERT_EQ(cam->position(), play->position());
    }
};

TEST_F(TimelineFixture, CameraTrackCarriesTheCameraAlongItsKeys) {
    // kToMenu sets no duration, so it comes from the content: the last camera key and the end of
    // the car's interval are both at 2 s.
    EXPECT_FLOAT_EQ(timeline->duration(), 2.0f);
    // What a play button does: leave the home station, play the timeline.
    play->node()->SetActive(false);
    timeline->Play();
    EXPECT_TRUE(timeline->IsPlaying());
    world.Step(1);  // time 0: where the camera was
    EXPECT_EQ(cam->position(), glm::vec3(0, 2, -10));
    EXPECT_TRUE(brain->IsDrivenByTimeline());
    // 30 frames are 0.5 s, half way to the key at 1 s: y goes from 2 to 10 and reads 6, z from -10
    // to 0 and reads -5, and the field of view from 60 to 30 reads 45.
    world.Step(30);
    EXPECT_NEAR(timeline->time(), 0.5f, 1e-4f);
    EXPECT_NEAR(cam->position().y, 6.0f, 1e-3f);
    EXPECT_NEAR(cam->position().z, -5.0f, 1e-3f);
    EXPECT_NEAR(camera->fieldOfView, 45.0f, 1e-3f);
    world.Step(30);
    EXPECT_NEAR(cam->position().y, 10.0f, 1e-4f);
    const glm::quat yaw90 = glm::quat(glm::radians(glm::vec3(0, 90, 0)));
    // A quaternion and its negative are the same rotation, so a dot product of 1 or -1 both mean a
    // match.
    EXPECT_NEAR(std::abs(glm::dot(cam->rotation(), yaw90)), 1.0f, 1e-5f);
    EXPECT_NEAR(camera->fieldOfView, 30.0f, 1e-3f);
    world.StepSeconds(1.0f);
    EXPECT_FALSE(timeline->IsPlaying());
    EXPECT_TRUE(timeline->IsFinished());
    EXPECT_FLOAT_EQ(timeline->time(), 2.0f);
    EXPECT_EQ(cam->position(), menu->position()) << "ends exactly on the station it aims at";
    EXPECT_NEAR(std::abs(glm::dot(cam->rotation(), menu->rotation())), 1.0f, 1e-6f);
    EXPECT_NEAR(camera->fieldOfView, 45.0f, 1e-4f);
    // No station is live: the brain leaves the camera there.
    world.Step(10);
    EXPECT_FALSE(brain->IsDrivenByTimeline());
    EXPECT_EQ(cam->position(), menu->position());
}

// Here PlayCam stays active, so the brain has a target all along and must neither pull at the
// camera during playback nor jump to it afterwards.
TEST_F(TimelineFixture, BrainWaitsForTheTimelineThenBlendsFromWhereItEnded) {
    timeline->Play();  // the home station stays live: only the timeline holds it off
    world.Step(1);     // the first frame shows time 0
    world.StepSeconds(1.0f);
    EXPECT_NEAR(cam->position().y, 10.0f, 1e-3f) << "the brain does not pull back while it plays";
    // Stop winds the time back to 0 but leaves the camera where it was, and a stopped timeline
    // does not count as finished.
    timeline->Stop();
    EXPECT_FALSE(timeline->IsPlaying());
    EXPECT_FALSE(timeline->IsFinished());
    EXPECT_FLOAT_EQ(timeline->time(), 0.0f);
    const glm::vec3 left = cam->position();
    world.Step(1);
    EXPECT_TRUE(brain->IsBlending());
    // The first blend frame still shows the starting pose, so the handover has no visible jump.
    EXPECT_EQ(cam->position(), left);
    world.StepSeconds(1.0f);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(cam->position(), play->position());
}

TEST_F(TimelineFixture, ActivationTracksFollowTheirIntervals) {
    timeline->Play();
    struct Row {
        // Timeline time at which the row is checked, not a length; the loop steps by the
        // difference from the row before.
        float until;
        bool car, banner;
    };
    // The times keep clear of the interval edges, so a frame of rounding cannot change a result.
    // At 0.6 both nodes are inside an interval, and at 0.8 the banner is in the gap between its
    // two.
    const Row rows[] = {{0.1f, false, false}, {0.3f, false, true}, {0.6f, true, true},
                        {0.8f, true, false},  {1.3f, true, true},  {1.6f, true, false},
                        {1.95f, true, false}};
    float at = 0.0f;
    world.Step(1);
    for (const Row& r : rows) {
        world.StepSeconds(r.until - at);
        at = r.until;
        EXPECT_EQ(car->activeSelf(), r.car) << "t=" << timeline->time();
        EXPECT_EQ(banner->activeSelf(), r.banner) << "t=" << timeline->time();
    }
    world.StepSeconds(0.2f);
    EXPECT_TRUE(timeline->IsFinished());
    EXPECT_TRUE(car->activeSelf()) << "an interval to the end leaves the car shown";
    EXPECT_FALSE(banner->activeSelf()) << "reverted to how it was before Play";
}

// The car's interval runs from 0.5 to 2, so the 0.8 s reached here brings no new edge. A track
// that wrote on each frame would show the car again.
TEST_F(TimelineFixture, CodeMayToggleATrackedNodeBetweenChanges) {
    timeline->Play();
    world.StepSeconds(0.6f);
    ASSERT_TRUE(car->activeSelf());
    car->SetActive(false);
    world.StepSeconds(0.2f);
    EXPECT_FALSE(car->activeSelf()) << "the track writes only when its own state changes";
}

// Running past the end must not send the event twice, and a new Play must send it again.
TEST_F(TimelineFixture, EventsFireOnceAndPlayRestarts) {
    timeline->Play();
    world.StepSeconds(2.5f);
    EXPECT_EQ(probe->marks, Marks({7}));
    timeline->Play();
    world.Step(1);  // time 0
    // One step jumps from 0 to 1.5, over the event at 1.0, so events fire when their time is
    // crossed and need no frame that lands on them.
    world.Step(1, 1.5f);
    EXPECT_EQ(probe->marks, Marks({7, 7}));
    EXPECT_TRUE(timeline->IsPlaying());
}

TEST_F(TimelineFixture, APausedTimelineHoldsItsTimeAndEventsUntilResumed) {
    timeline->Play();
    // The first frame shows time 0, so this stops just below 0.9 and short of the event at 1 s.
    world.StepSeconds(0.9f);
    timeline->Pause();
    const float held = timeline->time();
    world.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(timeline->time(), held);
    EXPECT_TRUE(timeline->IsPlaying()) << "still playing, only held";
    EXPECT_TRUE(probe->marks.empty()) << "the event at 1 s waits";
    timeline->Resume();
    world.StepSeconds(0.2f);
    EXPECT_EQ(probe->marks, Marks({7}));
    timeline->Pause();
    timeline->Play();  // a fresh play is not held
    EXPECT_FALSE(timeline->IsPaused());
    world.StepSeconds(0.3f);
    EXPECT_GT(timeline->time(), 0.2f);
}

// After the frame at time 0, 2.25 s cross the event at 0.5 in two loops and end before it in the
// third, hence two marks. The time wraps to 0.25, a quarter of the way from 0 to 4, so x is 1.
TEST(TimelineLoop, LoopingTimelineFiresPerLoopAndKeepsPlaying) {
    TestWorld world;
    Node* n = world.CreateNode("Dish");
    auto* probe = n->AddComponent<AnimProbe>();
    auto* t = n->AddComponent<Timeline>();
    t->SetAsset(TimelineFrom(R"({"duration": 1, "wrapMode": "loop",
        "tracks": [{"type": "property", "path": "", "property": "position",
                    "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [4, 0, 0]}]}],
        "events": [{"t": 0.5, "method": "Mark", "arg": 1}]})"));
    t->Play();
    world.Step(1);
    world.StepSeconds(2.25f);
    EXPECT_EQ(probe->marks, Marks({1, 1}));
    EXPECT_TRUE(t->IsPlaying());
    EXPECT_FALSE(t->IsFinished());
    EXPECT_NEAR(t->time(), 0.25f, 1e-3f);
    EXPECT_NEAR(n->localPosition().x, 1.0f, 1e-2f);
}

// With hold, playing and finished are true together at the end, unlike the default mode, where
// playing turns false. The length of 1 s comes from the interval's end.
TEST(TimelineHold, HoldStaysOnTheLastFrameUntilStopped) {
    TestWorld world;
    Node* n = world.CreateNode("Dish");
    auto* t = n->AddComponent<Timeline>();
    t->SetAsset(TimelineFrom(R"({"wrapMode": "hold", "tracks": [{"type": "activation",
        "path": "", "intervals": [[0, 1]], "postPlayback": "inactive"}]})"));
    t->Play();
    world.StepSeconds(3.0f);
    EXPECT_TRUE(t->IsPlaying());
    EXPECT_TRUE(t->IsFinished());
    EXPECT_FLOAT_EQ(t->time(), 1.0f);
    EXPECT_TRUE(n->activeSelf());
    t->Stop();
    // The track controls the timeline's own node, so Stop must still be able to hide it.
    EXPECT_FALSE(n->activeSelf()) << "post-playback applies on stop";
}

// No test code calls Play: the scene load starts the timeline through playOnAwake. Drop is named
// relative to Dish, the node that carries the component.
TEST(TimelineFile, LoadsFromContentAndPlaysOnAwake) {
    TempContent content;
    const std::string path = content.Write("timelines/Syrup.timeline.json", R"({"duration": 1.4,
        "tracks": [{"type": "activation", "path": "Drop", "intervals": [[0.2, 1.4]]}]})");
    TestWorld world;
    ASSERT_TRUE(world.LoadSceneText(R"({"name": "S", "nodes": [{"name": "Dish", "children": [
        {"name": "Drop", "active": false}],
        "components": [{"type": "Timeline", "asset": ")" +
                                    path + R"(", "playOnAwake": true}]}]})"))
        << world.lastError;
    auto* t = world.scene->Find("Dish")->GetComponent<Timeline>();
    EXPECT_TRUE(t->IsPlaying());
    world.StepSeconds(0.5f);
    EXPECT_TRUE(world.scene->Find("Dish/Drop")->activeSelf());
    // The total of 1.5 s passes the end at 1.4, and the time must stay readable there instead of
    // going back to 0.
    world.StepSeconds(1.0f);
    EXPECT_GE(t->time(), 1.4f - 1e-4f) << "a poll for time >= 1.4 sees the end";
    TimelineAsset::ClearCache();
}

// Same scheme as the controller errors: each row has one fault, and the message must hold the file
// name, the place and the reason.
TEST(TimelineFile, ErrorsNameTheFileAndThePlace) {
    struct Case {
        const char* json;
        const char* at;
        const char* says;
    };
    // Where a word is misspelt or unsupported, the row looks for an accepted one, such as "camera"
    // for camrea, which shows that the error lists the choices.
    const Case cases[] = {
        {R"({"tracks": [{"type": "camrea", "path": "/C"}]})", "at /tracks/0/type", "\"camera\""},
        {R"({"tracks": [{"type": "camera", "keys": [{"t": 0}]}]})", "at /tracks/0",
         "missing field 'path'"},
        {R"({"tracks": [{"type": "camera", "path": "/C", "keys": [{"t": 1}, {"t": 0}]}]})",
         "at /tracks/0/keys/1/t", "time order"},
        {R"({"tracks": [{"type": "camera", "path": "/C", "keys": [{"t": 0, "at": "/X", "position": [0, 0, 0]}]}]})",
         "at /tracks/0/keys/0", "either"},
        {R"({"tracks": [{"type": "activation", "path": "/C", "intervals": [[2, 1]]}]})",
         "at /tracks/0/intervals/0", "start <= end"},
        {R"({"wrapMode": "pingpong"})", "at /wrapMode", "\"loop\""},
        {R"({"events": [{"t": 1, "method": "X", "target": "/C"}]})", "at /events/0",
         "unknown field 'target'"},
    };
    for (const Case& c : cases) {
        const std::string error = TimelineError(c.json, "timelines/Menu.timeline.json");
        EXPECT_NE(error.find("timelines/Menu.timeline.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.at), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// Tries the two refusals in turn. The asset is set before the node is hidden, so the second
// refusal can only be due to the inactive node.
TEST(TimelinePlay, WithoutAssetOrWhileInactiveIsRefusedWithAMessage) {
    TestWorld world;
    Node* n = world.CreateNode("Director");
    auto* t = n->AddComponent<Timeline>();
    t->Play();
    EXPECT_FALSE(t->IsPlaying());
    EXPECT_TRUE(world.log.Contains("Director"));
    t->SetAsset(TimelineFrom(R"({"duration": 1})"));
    n->SetActive(false);
    t->Play();
    EXPECT_FALSE(t->IsPlaying());
}

}  // namespace
