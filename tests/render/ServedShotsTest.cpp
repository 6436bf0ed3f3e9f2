// The collection counter and the served customer as a level is played: the bot takes level
// 19's order (a pizza, a wrap and a chiller item) and cooks it by pointer events, the portions
// fly to the collection counter, the wraps and pizzas boxed, and the payment opens once they
// are all there. With CARHOP_DOCS_DIR set the frames are written there as docs/collection.png
// and docs/served.png (see tools/shoot_docs.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../game/support/GameWorld.h"
#include "OffscreenGL.h"
#include "app/Autoplay.h"
#include "engine/anim/Animator.h"
#include "engine/core/RenderFrame.h"
#include "engine/input/Input.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/kitchen/DishVariantConfig.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/presentation/CameraController.h"
#include "game/serving/CashHandler.h"
#include "game/serving/CollectionHandler.h"
#include "render/Renderer.h"
#include "render/Window.h"

namespace {
class ServedShots : public OffscreenSuite<540, 960> {
protected:
    void Shoot(const std::string& name) {
        RenderFrame frame;
        g.w().engine.BuildRenderFrame(frame, kW, kH);
        renderer->Draw(frame);
        if (const char* dir = std::getenv("CARHOP_DOCS_DIR")) {
            EXPECT_TRUE(renderer->SaveScreenshot(std::string(dir) + "/" + name + ".png"));
        }
    }
    GameWorld g;
};

TEST_F(ServedShots, APlayedOrderArrivesAtTheCollectionCounterAndIsServed) {
    constexpr int kLevel = 19;
    g.prefs().SetInt(SharedPref::HighestLevel, kLevel);
    GameWorld::BuyVariantsDueBy(kLevel);
    ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
    g.w().engine.SetScreenSize(kW, kH);
    Autoplay bot(1, 5);
    bool collection = false, served = false;
    int bagFrames = 0;
    std::size_t portions = 0;
    const bool done = g.w().StepUntil(
        [&] {
            bot.Tick();
            CollectionHandler* area = CollectionHandler::Instance();
            CashHandler* cash = CashHandler::Instance();
            if (!area || !cash) return bot.Done();
            if (!collection && CameraController::instance->IsCamShifted() &&
                CameraController::instance->curCamPos == CamPos::CollectionArea &&
                area->AllArrived() && !area->customerOrder.empty()) {
                collection = true;
                portions = area->customerOrder.size();
                EXPECT_FALSE(cash->canDoPayment) << "the payment opens after the arrivals";
                for (const Handle<Node>& h : area->customerOrder) {
                    const DishVariantConfig* d = h->GetComponent<DishVariantConfig>();
                    EXPECT_NE(d, nullptr);
                    if (!d) continue;
                    const MachineName at = d->Counter();
                    if (at == MachineName::WrapCounter || at == MachineName::PizzaCounter) {
                        EXPECT_TRUE(d->myAnimator->IsInState(SharedPref::EnableBox))
                            << ToString(at) << " boxed on arrival";
                    }
                }
                Shoot("collection");
            }
            if (!served && area->foodBag && area->foodBag->activeInHierarchy() &&
                ++bagFrames == 40) {
                served = true;
                Shoot("served");
            }
            return bot.Done();
        },
        60 * 240);
    ASSERT_TRUE(done) << bot.Summary();
    EXPECT_FALSE(bot.Failed()) << bot.Summary();
    EXPECT_TRUE(collection);
    EXPECT_TRUE(served);
    EXPECT_EQ(portions, 3u) << "a pizza, a wrap and a chiller item";
    EXPECT_EQ(bot.portionsArrived, 3);
    InteractionHandler::AllowInteraction = false;
}
}  // namespace
