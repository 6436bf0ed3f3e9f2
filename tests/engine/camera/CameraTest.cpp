/*
 * Checks the Camera's conversions between screen pixels, rays and world points, and that they
 * agree with the matrices used for rendering. Further tests cover which camera counts as the main
 * one, what it hands to the render frame and how its fields load from a scene. Pixels start at the
 * top left with y growing downwards, and the third screen coordinate is the depth in front of the
 * camera, negative behind it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/camera/Camera.h"
#include "engine/testing/TestWorld.h"

namespace {

// Compares each axis on its own, so a failure shows which one is off; what names the quantity in
// the message.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

struct CameraFixture : ::testing::Test {
    TestWorld world;
    Camera* cam = nullptr;
    void SetUp() override {
        // A portrait screen with unequal sides, so swapping width and height would show. The pose
        // below is turned about all three axes for the same reason.
        world.engine.SetScreenSize(540, 960);
        Node* n = world.CreateNode("Cam");
        n->SetPosition({3.0f, 4.0f, -8.0f});
        n->SetEulerAngles({20.0f, 35.0f, 5.0f});
        cam = n->AddComponent<Camera>();
    }
};

TEST_F(CameraFixture, ScreenRayAndWorldPointRoundTrip) {
    // The centre, two opposite corners and two points near the edges, where errors in aspect or
    // field of view are largest.
    const glm::vec2 pixels[] = {{270, 480}, {0, 0}, {540, 960}, {17, 903}, {512, 33}};
    for (bool perspective : {true, false}) {
        cam->perspective = perspective;
        for (glm::vec2 px : pixels) {
            // Pixel to ray, ray to world point, and back to a pixel: the distance along the ray
            // must not change the pixel, in either projection.
            const Ray ray = cam->ScreenPointToRay(px);
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
            for (float dist : {0.5f, 10.0f, 120.0f}) {
                const glm::vec3 p = ray.GetPoint(dist);
                const glm::vec3 s = cam->WorldToScreenPoint(p);
                EXPECT_NEAR(s.x, px.x, 0.02f) << "perspective " << perspective << " d " << dist;
                EXPECT_NEAR(s.y, px.y, 0.02f) << "perspective " << perspective << " d " << dist;
                EXPECT_GT(s.z, 0.0f);
                // Dragging goes the other way: pixel and depth back to the same point.
                const glm::vec3 back = cam->ScreenToWorldPoint(s);
                // The tolerance grows with distance, as float error does: 0.001 at 0.5 and 10
                // times as far still small, reaching 0.12 at 120.
                EXPECT_NEAR(glm::distance(back, p), 0.0f, 1e-3f * std::max(1.0f, dist))
                    << "perspective " << perspective << " d " << dist;
            }
        }
    }
}

TEST_F(CameraFixture, CentreRayLooksAlongForwardFromNearPlane) {
    const Ray ray = cam->ScreenPointToRay({270, 480});
    ExpectNear(ray.direction, cam->node()->forward(), 1e-5f, "direction");
    // Rays start on the near plane, not at the camera's position, so a distance along the ray is
    // measured from there.
    ExpectNear(ray.origin, cam->node()->position() + cam->node()->forward() * cam->nearClip, 1e-5f,
               "origin");
    const glm::vec3 ahead =
        cam->WorldToScreenPoint(cam->node()->position() + cam->node()->forward() * 7.0f);
    // Depth, in contrast, is measured from the camera's position: a point 7 ahead has z = 7 and
    // not 7 minus nearClip.
    EXPECT_NEAR(ahead.z, 7.0f, 1e-4f);
    const glm::vec3 behind =
        cam->WorldToScreenPoint(cam->node()->position() - cam->node()->forward() * 3.0f);
    EXPECT_LT(behind.z, 0.0f);
}

TEST_F(CameraFixture, ScreenPointAgreesWithViewProjection) {
    // The renderer uses the matrices; picking uses the closed form. They must agree.
    const glm::mat4 vp = cam->ProjectionMatrix(540.0f / 960.0f) * cam->ViewMatrix();
    const glm::vec3 points[] = {{0, 0, 0}, {2, 5, 4}, {-6, 1, 9}};
    for (glm::vec3 p : points) {
        const glm::vec4 clip = vp * glm::vec4(p, 1.0f);
        // Only points in front have positive w, and the division below needs that.
        ASSERT_GT(clip.w, 0.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        const glm::vec3 s = cam->WorldToScreenPoint(p);
        EXPECT_NEAR(s.x, (ndc.x + 1.0f) * 0.5f * 540.0f, 0.01f);
        // Clip space has y up and the screen has y down, hence the flip: ndc.y = 1 gives pixel row
        // 0 and -1 gives 960.
        EXPECT_NEAR(s.y, (1.0f - ndc.y) * 0.5f * 960.0f, 0.01f);
        EXPECT_NEAR(s.z, clip.w, 1e-3f);  // perspective w is the depth in front
    }
}

TEST(CameraImage, IsNotMirrored) {
    TestWorld world;
    world.engine.SetScreenSize(540, 960);
    Node* n = world.CreateNode("Cam");  // at the origin, looking down +Z
    Camera* cam = n->AddComponent<Camera>();
    const glm::vec3 up = cam->WorldToScreenPoint({0, 1, 5});
    // With +Y up and the view along +Z, a right-handed system has its right-hand side at -X, so
    // this point must land right of the centre at 270.
    const glm::vec3 screenRight = cam->WorldToScreenPoint({-1, 0, 5});  // local -X
    EXPECT_LT(up.y, 480.0f);
    EXPECT_NEAR(up.x, 270.0f, 1e-3f);
    EXPECT_GT(screenRight.x, 270.0f);
    // Right-handed check in the matrices: view space keeps +Y up and looks down -Z.
    const glm::vec4 v = cam->ViewMatrix() * glm::vec4(0, 1, 5, 1);
    EXPECT_NEAR(v.z, -5.0f, 1e-5f);
    EXPECT_NEAR(v.y, 1.0f, 1e-5f);
    // A rotation has determinant 1; a mirrored view would give -1.
    EXPECT_NEAR(glm::determinant(glm::mat3(cam->ViewMatrix())), 1.0f, 1e-5f);
}

TEST(CameraMain, PrefersTaggedEnabledCameraThenFirstEnabled) {
    TestWorld world;
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* a = world.CreateNode("A")->AddComponent<Camera>();
    Node* bn = world.CreateNode("B");
    bn->tag = "MainCamera";
    Camera* b = bn->AddComponent<Camera>();
    // b was created second and still wins, because of its tag.
    EXPECT_EQ(Camera::main(), b);
    b->SetEnabled(false);
    // A disabled tagged camera is passed over and the untagged one takes its place. Further down,
    // an inactive node has the same effect.
    EXPECT_EQ(Camera::main(), a);
    bn->SetActive(true);
    b->SetEnabled(true);
    EXPECT_EQ(Camera::main(), b);
    bn->SetActive(false);
    EXPECT_EQ(Camera::main(), a);
    a->node()->SetActive(false);
    // With both nodes inactive there is no main camera, so callers have to expect a null pointer.
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST(CameraFrame, MainCameraFillsTheRenderFrame) {
    TestWorld world;
    Node* n = world.CreateNode("Cam");
    n->tag = "MainCamera";
    n->SetPosition({1, 2, 3});
    Camera* cam = n->AddComponent<Camera>();
    cam->fieldOfView = 45.0f;
    cam->cullingMask = 0x0fu;
    cam->clearColor = {0.1f, 0.2f, 0.3f, 1.0f};
    RenderFrame frame;
    // 800 by 400 gives the aspect ratio 2 used for the projection below. The matrices are compared
    // exactly, so the frame has to hold the same results the camera computes.
    world.engine.BuildRenderFrame(frame, 800, 400);
    EXPECT_EQ(frame.camera.cullingMask, 0x0fu);
    EXPECT_FLOAT_EQ(frame.camera.fieldOfView, 45.0f);
    EXPECT_EQ(frame.camera.clearColor, cam->clearColor);
    ExpectNear(frame.camera.position, {1, 2, 3}, 1e-6f, "position");
    EXPECT_EQ(frame.camera.projection, cam->ProjectionMatrix(2.0f));
    EXPECT_EQ(frame.camera.view, cam->ViewMatrix());
    // Picking afterwards uses the size of the frame just built.
    EXPECT_EQ(world.engine.ScreenWidth(), 800);
}

TEST(CameraContent, FieldsLoadFromScene) {
    TestWorld world;
    ASSERT_TRUE(world.LoadSceneText(R"({"name":"S","nodes":[{"name":"Cam","tag":"MainCamera",
        "components":[{"type":"Camera","fieldOfView":40,"nearClip":0.3,"farClip":90,
                       "cullingMask":7,"clearColor":"#ff0000"}]}]})"))
        << world.lastError;
    // Finding it through main() uses the tag loaded from the scene as well.
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40.0f);
    EXPECT_FLOAT_EQ(cam->nearClip, 0.3f);
    EXPECT_FLOAT_EQ(cam->farClip, 90.0f);
    EXPECT_EQ(cam->cullingMask, 7u);
    // A colour written without alpha loads as opaque: "#ff0000" becomes 1, 0, 0, 1.
    EXPECT_EQ(cam->clearColor, glm::vec4(1, 0, 0, 1));
}

}  // namespace
