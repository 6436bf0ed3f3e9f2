// The shipped game scene in a 540x960 offscreen window with every recipe unlocked, and a way to
// put a counter in front of the camera with one portion queued, as the kitchen would. The
// screenshot suites of the counters build on it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../game/support/GameWorld.h"
#include "OffscreenGL.h"
#include "game/core/GameManager.h"
#include "game/core/GameProgress.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/presentation/CameraController.h"
#include "render/Renderer.h"
#include "render/Window.h"

class KitchenShotFixture : public OffscreenSuite<540, 960> {
protected:
    void SetUp() override {
        OffscreenSuite::SetUp();
        if (IsSkipped()) return;
        GameWorld::BuyEveryVariant();
        ASSERT_TRUE(w().LoadSceneFile("scenes/Main.json")) << w().lastError;
        w().engine.SetScreenSize(kW, kH);
        w().Step();
    }
    void TearDown() override { InteractionHandler::AllowInteraction = false; }

    TestWorld& w() { return g.w(); }

    // The counter set up for one portion of the variant, the camera settled on it and the main
    // menu gone and the in-level bar up, as after a Play press; null when the scene has no such
    // counter.
    DishMachineConfig* OpenCounter(MachineName at, DishCode code, int varId) {
        DishMachinesHandler* h = DishMachinesHandler::instance;
        DishMachineConfig* c = h ? h->GetMyDishMachine(at) : nullptr;
        if (!c) return nullptr;
        h->curDMC = c;
        c->SetDishMachineVar(code);
        c->AddOrderVarToQueue({VarInfo{varId, 1}});
        return c;
    }
    void SettleOn(MachineName at) {
        CameraController::instance->ShiftCameTo(DishMachinesHandler::GetDestPos(at));
        w().StepUntil([] { return CameraController::instance->IsCamShifted(); }, 600);
        w().Step();
        InteractionHandler::AllowInteraction = true;
        // As in a level: the main menu is away and the in-level bar replaces the coins.
        if (GameManager* gm = GameManager::instance) {
            gm->SetMainMenu(false);
            gm->SetBackPanel(true);
        }
    }

    GameWorld g;
};
