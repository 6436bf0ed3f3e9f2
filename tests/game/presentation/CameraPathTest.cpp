// The camera's flights in the shipped scene, the way a player sees them: from the home view
// to the order screen when Play is pressed, and back when the customer is let go. No stretch
// of either may pass through the restaurant or the customer car; the car drives off when it
// is let go and comes back for the next level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "game/core/GameManager.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/orders/CustomerCarHandler.h"
#include "game/orders/OrderHandler.h"
#include "game/presentation/CameraController.h"
#include "game/progression/TutorialManager.h"
#include "support/GameWorld.h"

namespace {
// Room around the lens: the near plane must stay clear of a surface too, not only the point.
constexpr float kClearance = 0.06f;

struct Solid {
    std::string path;
    glm::mat4 toLocal;
    glm::vec3 extent;  // half-size in local units, the clearance included
    bool round;        // a sphere: the ellipsoid inside the box, not the box
};

// Every drawn mesh under root: spheres as themselves, every other shape as the box it fills
// (all shapes span the unit cube, scaled by their node), which errs on the side of a hit.
void CollectSolids(const Node* n, std::vector<Solid>& out) {
    if (!n->activeSelf()) return;
    if (n->mesh.shape != MeshShape::None && n->mesh.enabled) {
        const glm::mat4& m = n->WorldMatrix();
        glm::vec3 scale(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                        glm::length(glm::vec3(m[2])));
        if (scale.x > 1e-6f && scale.y > 1e-6f && scale.z > 1e-6f)
            out.push_back({n->Path(), glm::inverse(m), glm::vec3(0.5f) + kClearance / scale,
                           n->mesh.shape == MeshShape::Sphere});
    }
    for (std::size_t i = 0; i < n->childCount(); ++i) CollectSolids(n->GetChild(i), out);
}

// Whether the segment a-b meets the solid: a slab test for a box, the closest point of the
// segment for an ellipsoid (taken to a unit sphere).
bool SegmentHits(const Solid& s, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 p = glm::vec3(s.toLocal * glm::vec4(a, 1.0f));
    const glm::vec3 q = glm::vec3(s.toLocal * glm::vec4(b, 1.0f));
    const glm::vec3 d = q - p;
    if (s.round) {
        const glm::vec3 u = p / s.extent, v = q / s.extent, e = v - u;
        const float len2 = glm::dot(e, e);
        const float t = len2 > 0.0f ? std::clamp(-glm::dot(u, e) / len2, 0.0f, 1.0f) : 0.0f;
        const glm::vec3 c = u + e * t;
        return glm::dot(c, c) <= 1.0f;
    }
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-9f) {
            if (std::fabs(p[i]) > s.extent[i]) return false;
            continue;
        }
        float ta = (-s.extent[i] - p[i]) / d[i];
        float tb = (s.extent[i] - p[i]) / d[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

struct Flight {
    GameWorld g;
    Node* camera = nullptr;
    Node* car = nullptr;
    std::vector<std::string> hits;  // "frame N (phase): path", first hit per solid and phase

    void SetUp() {
        ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
        camera = Camera::main()->node();
        car = GameManager::instance->general.customerCar.Get();
        ASSERT_NE(car, nullptr);
        g.w().Step(3);
    }

    // Steps one frame and checks the stretch the camera moved along.
    void Step(const char* phase, int frame) {
        const glm::vec3 a = camera->position();
        g.w().Step();
        const glm::vec3 b = camera->position();
        std::vector<Solid> solids;
        CollectSolids(g.w().scene->Find("World"), solids);
        for (const Solid& s : solids) {
            if (!SegmentHits(s, a, b)) continue;
            const std::string where = std::string(phase) + ": " + s.path;
            const bool seen = std::any_of(hits.begin(), hits.end(), [&](const std::string& h) {
                return h.find(where) != std::string::npos;
            });
            if (!seen)
                hits.push_back("frame " + std::to_string(frame) + " (" + where + ") at " +
                               std::to_string(b.x) + ", " + std::to_string(b.y) + ", " +
                               std::to_string(b.z));
        }
    }

    bool Active(const Handle<Node>& h) const { return h.Get() && h.Get()->activeInHierarchy(); }

    // Play, then every frame until the order station is reached and the in-level bar is up.
    bool FlyToWindow() {
        GameManager::instance->PlayBtnPressed();
        for (int f = 0; f < 60 * 15; ++f) {
            Step("to the window", f);
            if (Active(GameManager::instance->general.backPanel)) return true;
        }
        return false;
    }

    // Leave through the quit popup, then every frame until the main menu is back.
    bool FlyHome() {
        GameManager* gm = GameManager::instance;
        gm->BackBtnPressed();
        gm->LetGoBtnPressed();
        for (int f = 0; f < 60 * 15; ++f) {
            Step("home", f);
            if (Active(gm->general.mainMenu) && !CameraController::instance->mainCam->node()
                                                     ->GetComponent<CameraBrain>()
                                                     ->IsBlending())
                return true;
        }
        return false;
    }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "  " + l + "\n";
    return s;
}
}  // namespace

TEST(CameraPath, FlightsToTheWindowAndBackStayInOpenSpace) {
    Flight f;
    ASSERT_NO_FATAL_FAILURE(f.SetUp());
    // Twice: the second flight starts where the first left the camera and the car.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(f.FlyToWindow()) << "round " << round;
        ASSERT_TRUE(f.FlyHome()) << "round " << round;
    }
    EXPECT_TRUE(f.hits.empty()) << "the camera passed through:\n" << Joined(f.hits);
}

// Leaving while the camera is still on its way: it turns for home from wherever it is.
TEST(CameraPath, LeavingDuringTheFlightTurnsHomeThroughOpenSpace) {
    for (float leaveAt : {1.0f, 2.0f, 2.9f, 3.4f, 3.8f, 4.1f}) {
        Flight f;
        ASSERT_NO_FATAL_FAILURE(f.SetUp());
        GameManager::instance->PlayBtnPressed();
        const int frames = static_cast<int>(leaveAt * 60.0f);
        for (int i = 0; i < frames; ++i) f.Step("to the window", i);
        ASSERT_TRUE(f.FlyHome()) << "left at " << leaveAt << " s";
        EXPECT_TRUE(f.hits.empty()) << "left at " << leaveAt << " s, the camera passed through:\n"
                                    << Joined(f.hits);
    }
}

TEST(CustomerCar, DrivesOffDownTheLaneWhenLetGoAndArrivesForTheNextLevel) {
    Flight f;
    ASSERT_NO_FATAL_FAILURE(f.SetUp());
    ASSERT_TRUE(f.FlyToWindow());
    const glm::vec3 atWindow = f.car->position();
    ASSERT_TRUE(f.car->activeInHierarchy());

    GameManager* gm = GameManager::instance;
    gm->BackBtnPressed();
    gm->LetGoBtnPressed();
    // The popup closes first (0.5 s); the car is still at the window then.
    f.g.w().StepSeconds(0.45f);
    EXPECT_EQ(f.car->position(), atWindow);
    float last = atWindow.z;
    bool moving = true;
    int frames = 0;
    while (f.car->activeInHierarchy() && frames < 60 * 10) {
        f.g.w().Step();
        ++frames;
        if (!f.car->activeInHierarchy()) break;
        // Along its lane (the car faces -z): x stays, z only ever goes down.
        moving = moving && f.car->position().z <= last + 1e-4f &&
                 std::fabs(f.car->position().x - atWindow.x) < 1e-3f;
        last = f.car->position().z;
    }
    EXPECT_TRUE(moving);
    EXPECT_FALSE(f.car->activeInHierarchy()) << "still there after " << frames << " frames";
    EXPECT_LT(last, atWindow.z - 15.0f) << "hidden before it was out of sight";
    EXPECT_LT(frames, 60 * 4);

    // The next level brings a car again, which pulls up at the window.
    f.g.w().StepUntil([&] { return f.Active(gm->general.mainMenu); }, 60 * 10);
    ASSERT_TRUE(f.FlyToWindow());
    EXPECT_TRUE(f.car->activeInHierarchy());
    EXPECT_LT(glm::length(f.car->position() - atWindow), 1e-3f);
}

// The kitchen's walk: from the window to every counter of an order of all six dishes and on to
// the collection area, each leg in open space under the ceiling. Leaving from a counter is a
// cut to the home view, as no straight flight from there clears the roof.
TEST(CameraPath, TheKitchenWalkStaysInOpenSpaceAndLeavingACounterCutsHome) {
    Flight f;
    ASSERT_NO_FATAL_FAILURE(f.SetUp());
    const Level* all = f.g.content.gameData.FindLevel(50);
    ASSERT_NE(all, nullptr);
    ASSERT_TRUE(f.FlyToWindow());
    OrderHandler::instance->menuList = all->myOrderMenu;
    DishMachinesHandler* kitchen = DishMachinesHandler::instance;
    kitchen->DealWithMenuOrders();
    for (int frame = 0; frame < 60 * 120 && kitchen->ordersClosed == 0; ++frame) {
        f.Step("kitchen", frame);
        DishMachineConfig* d = kitchen->curDMC.Get();
        if (d && !d->FinishedCookingVar && d->previewCanvas->activeSelf() &&
            d->Tutorial()->showRequests > 0 && frame % 30 == 0)
            d->SetCookedVar();
    }
    ASSERT_EQ(kitchen->ordersClosed, 1);
    EXPECT_TRUE(f.hits.empty()) << "the camera passed through:\n" << Joined(f.hits);

    const CameraBrain* brain =
        CameraController::instance->mainCam->node()->GetComponent<CameraBrain>();
    const VirtualCamera* home = CameraController::instance->Entry(CamPos::Play)->myCam.Get();
    for (const OrderMenu& line : all->myOrderMenu) {
        const CamPos station = DishMachinesHandler::GetDestPos(line.OrderMachine());
        const VirtualCamera* at = CameraController::instance->Entry(station)->myCam.Get();
        EXPECT_EQ(brain->BlendTime(at, home), 0.0f) << line.elementName;
    }
}
