// Each counter mid-step in a 540x960 window, the portion cooked by the bot's pointer events
// only: the glaze pouring, a filling carried, a bottle pouring, the picked item served. With
// CARHOP_SHOTS_DIR set the frames are written there as cook-<dish>.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "../game/support/GameWorld.h"
#include "KitchenShotFixture.h"
#include "app/Autoplay.h"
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
class CookShots : public KitchenShotFixture {
protected:
    // Cooks a portion of the variant by the bot until the moment holds, then draws it.
    bool CookUntil(MachineName at, DishCode code, int varId, const std::string& dish,
                   const std::function<bool(DishMachineConfig&)>& moment) {
        DishMachineConfig* c = OpenCounter(at, code, varId);
        if (!c) return false;
        SettleOn(at);
        Autoplay bot(1, 3);
        if (!w().StepUntil(
                [&] {
                    bot.TickCounter(*c);
                    return moment(*c);
                },
                60 * 30))
            return false;
        RenderFrame frame;
        w().engine.BuildRenderFrame(frame, kW, kH);
        renderer->Draw(frame);
        if (const char* dir = std::getenv("CARHOP_SHOTS_DIR")) {
            EXPECT_TRUE(renderer->SaveScreenshot(std::string(dir) + "/cook-" + dish + ".png"));
        }
        return true;
    }
};

int Applied(const DishMachineConfig& c) {
    const DishVariantConfig* d = c.spawnedDVC.Get();
    return d ? d->appliedIngCount : -1;
}

TEST_F(CookShots, Donut) {  // 1, 4, 7: the glaze pouring from the funnel
    EXPECT_TRUE(CookUntil(MachineName::DonutCounter, DishCode::Don, 5, "donut", [](auto& c) {
        const DishVariantConfig* d = c.spawnedDVC.Get();
        return c.toppingSelected && d && d->colornew.a > 0.6f;
    }));
}

TEST_F(CookShots, Wrap) {  // a filling carried onto the tortilla on the stove
    EXPECT_TRUE(CookUntil(MachineName::WrapCounter, DishCode::Wap, 5, "wrap", [](auto& c) {
        for (const auto& i : c.myIngredients)
            if (const auto* s =
                    i.myIngObj ? i.myIngObj->template GetComponent<SlotIngConfig>() : nullptr;
                s && s->ingCopy && Applied(c) >= 2)
                return true;
        return false;
    }));
}

TEST_F(CookShots, Coffee) {  // the syrup bottle over the cup
    EXPECT_TRUE(CookUntil(MachineName::CoffeeCounter, DishCode::Cof, 3, "coffee",
                          [](auto& c) { return c.inprocess && Applied(c) == 3; }));
}

TEST_F(CookShots, Bakery) {  // the picked item on its tray, the camera leaning in
    EXPECT_TRUE(CookUntil(MachineName::BakeryCounter, DishCode::Bak, 4, "bakery", [](auto& c) {
        const Animator* tray = c.node()->template GetComponentInChildren<Animator>(true);
        return tray && tray->GetBool("OpenTray");
    }));
}

TEST_F(CookShots, Chiller) {
    EXPECT_TRUE(CookUntil(MachineName::Chiller, DishCode::Chl, 2, "chiller", [](auto& c) {
        const Animator* tray = c.node()->template GetComponentInChildren<Animator>(true);
        return tray && tray->GetBool("OpenTray");
    }));
}

TEST_F(CookShots, Pizza) {  // sauce on, a topping carried over
    EXPECT_TRUE(CookUntil(MachineName::PizzaCounter, DishCode::Piz, 4, "pizza", [](auto& c) {
        for (const auto& i : c.myIngredients)
            if (const auto* s =
                    i.myIngObj ? i.myIngObj->template GetComponent<SlotIngConfig>() : nullptr;
                s && s->ingCopy && Applied(c) >= 3)
                return true;
        return false;
    }));
}
}  // namespace
