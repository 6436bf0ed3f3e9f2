/*
 * Checks how a CameraBrain moves the real camera between virtual cameras: which one it picks, and
 * how it cuts or blends to it. The fixture sets up one camera and three stations, of which only
 * the first is live. Tests switch stations by activating nodes, step the world and compare the
 * camera's pose with the stations. Timing is counted in frames: the frame after a switch starts
 * the blend at the old pose, and 60 more complete the default blend of 1 s. The last test adds a
 * timeline that holds the camera before any station is live.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraBrainSystem.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Time.h"
#include "engine/testing/TestWorld.h"

namespace {

// Squared, so limits are squared too: 1e-10 stands for a distance of 1e-5.
float DistanceSq(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}

struct BrainFixture : ::testing::Test {
    TestWorld world;
    Node* cam = nullptr;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
    VirtualCamera* a = nullptr;
    VirtualCamera* b = nullptr;
    VirtualCamera* c = nullptr;

    VirtualCamera* Station(const char* name, glm::vec3 pos, float yaw, float fov, bool live) {
        Node* n = world.CreateNode(name);
        n->SetPosition(pos);
        n->SetEulerAngles({0, yaw, 0});
        // Set before the component is added, so the virtual camera of a station that starts off
        // has not been live at any time.
        n->SetActive(live);
        auto* v = n->AddComponent<VirtualCamera>();
        v->fieldOfView = fov;
        return v;
    }
    void SetUp() override {
        cam = world.CreateNode("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<Camera>();
        brain = cam->AddComponent<CameraBrain>();
        // One second, or 60 frames, which makes the fractions in the tests easy to read: 30 frames
        // are half the blend.
        brain->defaultBlend = 1.0f;
        a = Station("PlayCam", {0, 0, 0}, 0, 60, true);
        b = Station("MenuCam", {10, 0, 0}, 90, 40, false);
        c = Station("DonutCam", {0, 0, 20}, 180, 50, false);
        // Lets the brain take its first pose, so every test starts with the camera already at a.
        world.Step(1);
    }
    // What a station switch does: one on, the rest off.
    void SwitchTo(VirtualCamera* v) {
        for (VirtualCamera* x : {a, b, c}) x->node()->SetActive(x == v);
    }
};

TEST_F(BrainFixture, FirstPlacementIsACut) {
    EXPECT_EQ(brain->activeVirtualCamera(), a);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(cam->position(), a->position());
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
}

TEST_F(BrainFixture, BlendReachesTheTargetExactlyAtTheBlendTime) {
    SwitchTo(b);
    world.Step(1);  // the switch frame: the blend starts from here
    EXPECT_EQ(brain->activeVirtualCamera(), b);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_EQ(cam->position(), a->position());

    world.Step(30);  // half way: smoothstep(0.5) = 0.5
    EXPECT_TRUE(brain->IsBlending());
    // Half of the 10 units between the stations; the field of view is likewise half way from 60 to
    // 40.
    EXPECT_NEAR(cam->position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(camera->fieldOfView, 50.0f, 1e-3f);
    const glm::quat half = glm::slerp(a->rotation(), b->rotation(), 0.5f);
    // The absolute value is needed because q and -q are the same rotation, and the dot product may
    // come out as -1.
    EXPECT_NEAR(std::abs(glm::dot(cam->rotation(), half)), 1.0f, 1e-5f);

    // Frame 59 of 60: the eased blend is still about 0.008 units short of the target.
    world.Step(29);
    EXPECT_TRUE(brain->IsBlending()) << "one frame short of a second";
    EXPECT_GT(DistanceSq(cam->position(), b->position()), 1e-10f);
    world.Step(1);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(cam->position(), b->position()) << "settles exactly, so arrival checks can compare";
    EXPECT_NEAR(std::abs(glm::dot(cam->rotation(), b->rotation())), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f);
}

TEST_F(BrainFixture, EasesInAndOut) {
    SwitchTo(b);
    world.Step(1);
    // last starts at 0 because station a stands at x = 0.
    float last = 0.0f, firstStep = 0.0f, midStep = 0.0f;
    for (int i = 1; i <= 60; ++i) {
        world.Step(1);
        const float x = cam->position().x;
        if (i == 1) firstStep = x - last;
        if (i == 30) midStep = x - last;
        EXPECT_GE(x, last) << "never moves back";
        last = x;
    }
    // Over 10 units the first frame moves about 0.008 and the middle one about 0.25, some thirty
    // times as much, so a factor of ten leaves a wide margin.
    EXPECT_LT(firstStep * 10.0f, midStep) << "starts slowly, fastest in the middle";
}

TEST_F(BrainFixture, BlendUsesScaledTime) {
    SwitchTo(b);
    world.Step(1);
    Time::timeScale = 0.0f;
    // Two seconds of frames with scaled time standing still must not advance the blend.
    world.Step(120);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_EQ(cam->position(), a->position());
    Time::timeScale = 2.0f;
    // 30 frames at double speed make one scaled second, the whole blend.
    world.Step(30);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(cam->position(), b->position());
}

TEST_F(BrainFixture, PriorityThenMostRecentActivationWins) {
    struct Row {
        const char* what;
        // A plain function pointer: the lambdas capture nothing and get the fixture as an
        // argument.
        void (*act)(BrainFixture&);
        int expect;  // 0 a, 1 b, 2 c
    };
    // The rows build on one another, since priorities and live states carry over; moving or
    // removing one changes what later rows should expect. By the equal-priority row all three are
    // live and c was activated last, so it wins. With a re-activated and then disabled, c is next,
    // and b remains once c goes too.
    const Row rows[] = {
        {"a higher priority takes over",
         [](BrainFixture& f) {
             f.b->priority = 20;
             f.b->node()->SetActive(true);
         },
         1},
        {"raising another above it", [](BrainFixture& f) { f.a->priority = 30; }, 0},
        {"a live one with lower priority waits",
         [](BrainFixture& f) { f.c->node()->SetActive(true); }, 0},
        {"equal priority: the one live last",
         [](BrainFixture& f) { f.a->priority = f.b->priority = f.c->priority = 10; }, 2},
        {"re-activating makes it the latest",
         [](BrainFixture& f) {
             f.a->node()->SetActive(false);
             f.a->node()->SetActive(true);
         },
         0},
        {"a disabled component is not live", [](BrainFixture& f) { f.a->SetEnabled(false); }, 2},
        {"nor is one on an inactive node", [](BrainFixture& f) { f.c->node()->SetActive(false); },
         1},
    };
    for (const Row& r : rows) {
        r.act(*this);
        // The brain is checked after a step, not straight after the change.
        world.Step(1);
        VirtualCamera* expected[] = {a, b, c};
        EXPECT_EQ(brain->activeVirtualCamera(), expected[r.expect]) << r.what;
    }
}

TEST_F(BrainFixture, NoLiveVirtualCameraLeavesTheCameraWhereItIs) {
    SwitchTo(b);
    // One frame to start the blend and 30 to get half way, so the camera is between stations when
    // they all go off.
    world.Step(31);
    const glm::vec3 mid = cam->position();
    SwitchTo(nullptr);
    world.Step(30);
    EXPECT_EQ(brain->activeVirtualCamera(), nullptr);
    // Losing every station ends the blend where it stands; it neither runs on to b nor returns to
    // a.
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(cam->position(), mid);
    SwitchTo(c);
    world.Step(1);
    EXPECT_TRUE(brain->IsBlending()) << "a later station blends from where the camera stopped";
    EXPECT_EQ(cam->position(), mid);
}

TEST_F(BrainFixture, RetargetMidBlendStartsFromTheCurrentPose) {
    SwitchTo(b);
    world.Step(31);
    const glm::vec3 mid = cam->position();
    SwitchTo(c);
    world.Step(1);
    EXPECT_EQ(cam->position(), mid) << "no jump back to the old start";
    EXPECT_TRUE(brain->IsBlending());
    // A full blend time counted from the second switch, not what was left of the first.
    world.StepSeconds(1.0f);
    EXPECT_EQ(cam->position(), c->position());
}

TEST_F(BrainFixture, CutsAndPerPairBlendTimes) {
    // Each entry is from, to and seconds, and "Any" and "*" match every name. b to c fits both the
    // first and the last entry and gets 0, not 2. Direction counts: a to b takes 0.5 s, while b to
    // a falls through to 2 s. defaultBlend is not used here, as the last entry covers every pair.
    brain->customBlends = {
        {"Any", "DonutCam", 0.0f}, {"PlayCam", "MenuCam", 0.5f}, {"*", "*", 2.0f}};
    EXPECT_FLOAT_EQ(brain->BlendTime(a, b), 0.5f);
    EXPECT_FLOAT_EQ(brain->BlendTime(b, a), 2.0f);
    EXPECT_FLOAT_EQ(brain->BlendTime(b, c), 0.0f);
    SwitchTo(b);
    world.Step(1);
    world.StepSeconds(0.5f);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(cam->position(), b->position());
    SwitchTo(c);
    world.Step(1);
    EXPECT_FALSE(brain->IsBlending()) << "blend time 0 is a cut";
    EXPECT_EQ(cam->position(), c->position());
}

TEST_F(BrainFixture, FollowsAMovingTargetAfterTheBlend) {
    SwitchTo(b);
    // 1.1 s is past the end of the blend, so the camera must now follow the station itself and not
    // a target stored at the switch.
    world.StepSeconds(1.1f);
    b->node()->SetPosition({10, 3, 1});
    world.Step(1);
    EXPECT_EQ(cam->position(), glm::vec3(10, 3, 1));
}

TEST_F(BrainFixture, RestingCameraIsNotRewritten) {
    world.Step(2);
    // Read after the camera has settled. The version must then stay the same over ten steps, so
    // the brain may not write even an identical pose.
    const auto version = cam->transformVersion();
    world.Step(10);
    EXPECT_EQ(cam->transformVersion(), version) << "a still camera must not look like it moved";
}

}  // namespace

// The game's first level: Play is pressed before any station was live, the arrival timeline
// flies the camera, and the first counter's station comes after it.
TEST(CameraBrainAfterTimeline, ACameraATimelinePlacedBlendsToTheFirstLiveStation) {
    TestWorld world;
    Node* cam = world.CreateNode("Main Camera");
    cam->AddComponent<Camera>();
    auto* brain = cam->AddComponent<CameraBrain>();
    brain->defaultBlend = 1.0f;
    Node* station = world.CreateNode("Donut");
    station->SetPosition({0, 0, 20});
    // Off before its virtual camera is added, so that no station is live while the timeline runs.
    station->SetActive(false);
    station->AddComponent<VirtualCamera>();
    auto* system = world.engine.GetSystem<CameraBrainSystem>();
    ASSERT_NE(system, nullptr);
    // Only its address is used, as the key of the driver; removal has to pass the same pointer.
    const int timeline = 0;
    system->AddTimelineDriver(&timeline);
    world.Step(10);
    cam->SetPosition({5, 2, 0});  // where the timeline left it
    system->RemoveTimelineDriver(&timeline);
    // Steps with neither a driver nor a live station: the camera must stay at the pose set by
    // hand.
    world.Step(2);
    station->SetActive(true);
    world.Step(1);
    // The first live station is normally a cut, as FirstPlacementIsACut shows. Here the timeline
    // has placed the camera already, so it has a pose to blend from.
    EXPECT_TRUE(brain->IsBlending()) << "no cut from the timeline's last pose";
    EXPECT_EQ(cam->position(), glm::vec3(5, 2, 0));
    world.StepSeconds(1.0f);
    EXPECT_EQ(cam->position(), station->position());
}
