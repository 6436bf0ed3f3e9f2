// Half-built portions at the six counters of the shipped kitchen, rendered offscreen. Pieces
// and bottles are moved by pointer events; the counters' own steps (base, glaze, sauce, cup,
// the single-item tap) are taken by calling the dish's operations, as those steps will.
// With CARHOP_SHOTS_DIR set the frames are written there as assembly-<dish>.png
// (tools/shoot_docs.sh does this for docs/); either way the held piece must be in the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../game/support/GameWorld.h"
#include "KitchenShotFixture.h"
#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/RenderFrame.h"
#include "engine/input/Input.h"
#include "game/core/GameManager.h"
#include "game/core/GameProgress.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/kitchen/DishVariantConfig.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/kitchen/SlotIngConfig.h"
#include "game/presentation/CameraController.h"
#include "render/Renderer.h"
#include "render/Window.h"

namespace {
glm::vec2 Screen(const glm::vec3& world) {
    const glm::vec3 s = Camera::main()->WorldToScreenPoint(world);
    return {s.x, s.y};
}

class AssemblyShots : public KitchenShotFixture {
protected:
    // One portion of a variant at a counter, its dish spawned, the camera there.
    DishVariantConfig* Portion(MachineName at, DishCode code, int varId) {
        counter = OpenCounter(at, code, varId);
        if (!counter) return nullptr;
        counter->SetDishVariant();
        SettleOn(at);
        w().Step();
        return counter->spawnedDVC.Get();
    }
    Node* SlotItem(int ingId) const {
        for (const auto& i : counter->myIngredients)
            if (i.id == ingId) return i.myIngObj.Get();
        return nullptr;
    }
    // Picks a slot item and carries it to a point over the dish (offset from its centre, in
    // the counter's own axes); lets go unless told to keep holding.
    bool Drag(int ingId, glm::vec3 offset, bool keepHolding, int wiggleFrames = 0) {
        Node* item = SlotItem(ingId);
        Node* dish = counter->spawnedObj.Get();
        glm::vec2 from;
        if (!item || !dish || !Input::ScreenPositionOf(item, from)) return false;
        const glm::vec3 over = dish->position() + counter->node()->rotation() * offset;
        const glm::vec2 to = Screen(over + glm::vec3(0, 0.06f, 0));
        Input::InjectPointer(PointerPhase::Down, from + glm::vec2(0, -6));
        w().Step();
        for (int k = 1; k <= 30; ++k) {
            Input::InjectPointer(PointerPhase::Move, from + (to - from) * (k / 30.0f));
            w().Step();
        }
        for (int k = 0; k < wiggleFrames; ++k) {
            Input::InjectPointer(PointerPhase::Move, to + glm::vec2(k % 2 ? 2.0f : -2.0f, 0));
            w().Step();
        }
        w().Step(4);
        if (!keepHolding) {
            Input::ReleasePointer();
            w().StepSeconds(1.2f);
        }
        return true;
    }
    void Fill(DishVariantConfig& d, int prefab) {
        d.SetPrefabinLayer(prefab, true);
        d.fillRate = 2.0f;  // the pour itself is not the picture: half a second of it
        for (int i = 0; i < 600 && !d.FillOuColor(); ++i) w().Step();
        d.IncreaseCurLayer();
    }
    // Draws the frame; true when the held piece (if any) shows its own colour on screen.
    bool ShotShows(const std::string& dish, const Node* held) {
        RenderFrame frame;
        w().engine.BuildRenderFrame(frame, kW, kH);
        renderer->Draw(frame);
        if (const char* dir = std::getenv("CARHOP_SHOTS_DIR")) {
            EXPECT_TRUE(renderer->SaveScreenshot(std::string(dir) + "/assembly-" + dish + ".png"));
        }
        if (!held) return true;
        ScreenImage img;
        if (!renderer->ReadPixels(img)) return false;
        const Node* lift = held->Find("Lift");
        const Node* mesh = lift && lift->childCount() ? lift->GetChild(0) : nullptr;
        if (!mesh) return false;
        const glm::vec3 at = Camera::main()->WorldToScreenPoint(mesh->position());
        const glm::vec4 want = mesh->mesh.color * 255.0f;
        // Lit, so only about its colour: near it, within a small window round where it is.
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -12; dx <= 12; ++dx) {
                const int x = static_cast<int>(at.x) + dx, y = static_cast<int>(at.y) + dy;
                if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
                const glm::u8vec4 p = img.At(x, img.height - 1 - y);
                const glm::u8vec4 q = img.At(x, y);
                for (const glm::u8vec4& c : {p, q}) {
                    const float r = c.r / (want.r + 1.0f), gg = c.g / (want.g + 1.0f),
                                b = c.b / (want.b + 1.0f);
                    if (std::abs(r - gg) < 0.2f && std::abs(gg - b) < 0.2f && r > 0.45f && r < 1.3f)
                        return true;
                }
            }
        return false;
    }
    Node* Held(int ingId) const {
        Node* item = SlotItem(ingId);
        auto* slot = item ? item->GetComponent<SlotIngConfig>() : nullptr;
        return slot ? slot->ingCopy.Get() : nullptr;
    }

    DishMachineConfig* counter = nullptr;
};

TEST_F(AssemblyShots, Donut) {
    DishVariantConfig* d = Portion(MachineName::DonutCounter, DishCode::Don, 4);  // 1, 4, 5
    ASSERT_NE(d, nullptr);
    Fill(*d, 3);  // vanilla glaze
    ASSERT_TRUE(Drag(5, {0.06f, 0, 0}, true, 20));
    Node* held = Held(5);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(ShotShows("donut", held));
}

TEST_F(AssemblyShots, Wrap) {
    DishVariantConfig* d = Portion(MachineName::WrapCounter, DishCode::Wap, 1);  // 1, 2, 3
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(Drag(2, {0.02f, 0, 0}, false));
    ASSERT_TRUE(Drag(3, {-0.05f, 0, 0.03f}, true));
    EXPECT_TRUE(ShotShows("wrap", Held(3)));
}

TEST_F(AssemblyShots, Coffee) {
    DishVariantConfig* d = Portion(MachineName::CoffeeCounter, DishCode::Cof, 3);  // 1, 11, 4, 5
    ASSERT_NE(d, nullptr);
    while (!d->FillCupGlass(11)) w().Step();
    d->ingrediantsPrefabs[0]->SetActive(true);
    d->StartRoutine(d->PlayWipeCreamFill());
    w().StepSeconds(0.8f);
    EXPECT_TRUE(ShotShows("coffee", nullptr));
}

TEST_F(AssemblyShots, Bakery) {
    DishVariantConfig* d = Portion(MachineName::BakeryCounter, DishCode::Bak, 1);
    ASSERT_NE(d, nullptr);
    d->ingrediantsPrefabs[0]->SetActive(true);
    w().Step();
    EXPECT_TRUE(ShotShows("bakery", nullptr));
}

TEST_F(AssemblyShots, Chiller) {
    DishVariantConfig* d = Portion(MachineName::Chiller, DishCode::Chl, 2);
    ASSERT_NE(d, nullptr);
    d->ingrediantsPrefabs[1]->SetActive(true);
    w().Step();
    EXPECT_TRUE(ShotShows("chiller", nullptr));
}

TEST_F(AssemblyShots, Pizza) {
    DishVariantConfig* d = Portion(MachineName::PizzaCounter, DishCode::Piz, 2);  // 1, 2, 3, 4
    ASSERT_NE(d, nullptr);
    d->myAnimator->Play("ApplySos");
    w().StepSeconds(0.7f);
    ASSERT_TRUE(Drag(3, {0.0f, 0, 0.0f}, false));
    ASSERT_TRUE(Drag(4, {0.06f, 0, 0.04f}, true));
    EXPECT_TRUE(ShotShows("pizza", Held(4)));
}

}  // namespace
