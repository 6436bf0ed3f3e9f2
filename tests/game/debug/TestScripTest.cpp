/*
 * Holds an injected pointer over a small scene written as text and counts the copies that the
 * spawner puts under the Pool node. One test checks the rate, the position and the stop on
 * release; the other checks that a different collider, or no collider, spawns nothing. Time moves
 * only through Step, at sixty frames a second, so each expected count follows from the number of
 * frames.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/debug/TestScrip.h"
#include "support/GameWorld.h"

namespace {
// A camera looking down at a floor named "Plane" and a wall beside it, and the spawner.
constexpr const char* kScene = R"({"name": "Spawner", "nodes": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, 0], "rotation": [90, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 60}]},
  {"name": "Plane", "components": [{"type": "BoxCollider", "size": [4, 0.1, 4]}]},
  {"name": "Wall", "position": [0, 0, 3.5],
   "components": [{"type": "BoxCollider", "size": [1, 0.1, 1]}]},
  {"name": "Cube", "active": false},
  {"name": "Spawner", "components": [{"type": "TestScrip", "cube": "/Cube",
                                       "offset": [0, 0.5, 0]}]}
]})";

// Returns -1 for a missing pool, so that a pool never created is not mistaken for an empty one.
int Spawned(Scene* s) {
    Node* pool = s->Find("Pool");
    return pool ? static_cast<int>(pool->childCount()) : -1;
}
}  // namespace

TEST(TestSpawner, HoldingOnThePlaneSpawnsAtMostOnceATenthOfASecondAtTheHitPoint) {
    GameWorld g;
    Scene* s = g.w().LoadSceneText(kScene);
    ASSERT_NE(s, nullptr) << g.w().lastError;
    ASSERT_EQ(Spawned(s), 0) << "the pool is made on creation";
    glm::vec2 at;
    ASSERT_TRUE(Input::ScreenPositionOf(s->Find("Plane"), at));
    Input::InjectPointer(PointerPhase::Down, at);
    // 0.1 s of frames have not yet passed more than the delay.
    g.w().Step(6);
    EXPECT_EQ(Spawned(s), 0);
    // The seventh frame brings the hold to about 0.117 s, the first time it is past the 0.1 s
    // delay.
    g.w().Step(1);
    ASSERT_EQ(Spawned(s), 1);
    const Node* copy = s->Find("Pool")->GetChild(0);
    // The plane's box is 0.1 high and centred on y 0, so its top is at 0.05; the spawner's offset
    // adds 0.5, which gives 0.55.
    EXPECT_NEAR(copy->position().y, 0.05f + 0.5f, 0.01f) << "the hit point plus the offset";
    // Held for a second more: one copy per 0.1 s at most.
    g.w().Step(60);
    // At one copy per seven frames, 60 frames add 8 to the first one. The upper bound of 11 is
    // that first copy plus ten more, one for each full 0.1 s.
    EXPECT_GE(Spawned(s), 8);
    EXPECT_LE(Spawned(s), 11);
    Input::InjectPointer(PointerPhase::Up, at);
    g.w().Step(30);
    const int afterRelease = Spawned(s);
    g.w().Step(30);
    EXPECT_EQ(Spawned(s), afterRelease) << "nothing while the pointer is up";
}

TEST(TestSpawner, AnythingButThePlaneSpawnsNothing) {
    GameWorld g;
    Scene* s = g.w().LoadSceneText(kScene);
    ASSERT_NE(s, nullptr) << g.w().lastError;
    glm::vec2 at;
    ASSERT_TRUE(Input::ScreenPositionOf(s->Find("Wall"), at));
    Input::InjectPointer(PointerPhase::Down, at);
    g.w().Step(60);
    EXPECT_EQ(Spawned(s), 0) << "another collider";
    Input::InjectPointer(PointerPhase::Up, at);
    // With the plane inactive and the wall covering only z 3 to 4, a ray through the origin meets
    // no collider.
    s->Find("Plane")->SetActive(false);
    const glm::vec3 centre = Camera::main()->WorldToScreenPoint({0, 0, 0});
    Input::InjectPointer(PointerPhase::Down, {centre.x, centre.y});
    g.w().Step(60);
    EXPECT_EQ(Spawned(s), 0) << "nothing hit";
}
