// The level-complete popup, the recipe book and the not-enough popup as a player sees them in
// the 540x960 window: drawn by the real renderer over the shipped scene, every text of the
// open popup inside the window and large enough to read. With CARHOP_SHOTS_DIR set to a
// folder the pictures are written there (tools/shoot_docs.sh puts them in docs/).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "OffscreenGL.h"
#include "engine/core/Log.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/progression/NotEnoughPopup.h"
#include "game/progression/OrderBill.h"
#include "game/progression/UnlockDishBarConfig.h"
#include "game/progression/WinPopupHandler.h"
#include "platform/fake/FakeServices.h"
#include "render/Renderer.h"
#include "render/Window.h"
#include "support/GameWorld.h"

namespace {
constexpr int kW = 540, kH = 960;
// Smallest text a player reads comfortably on a phone-sized window, in window pixels.
constexpr float kMinFont = 13.0f;

class PopupShot : public OffscreenSuite<kW, kH> {
protected:
    void SetUp() override {
        OffscreenSuite::SetUp();
        if (IsSkipped()) return;
        g.w().engine.SetScreenSize(kW, kH);
        ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
        g.w().Step();
        gm = GameManager::instance;
        ASSERT_NE(gm, nullptr);
    }

    // Draws the current frame, checks the texts under `popup` and writes the picture.
    void Shoot(const Node* popup, const std::string& name) {
        frame.ui.clear();
        g.w().engine.BuildRenderFrame(frame, kW, kH);
        renderer->Draw(frame);
        int texts = 0;
        for (const UIDraw& d : frame.ui) {
            if (d.kind != UIDrawKind::Text || d.text.empty()) continue;
            ++texts;
            EXPECT_GE(d.fontSize, kMinFont) << name << ": \"" << d.text << "\"";
            EXPECT_GE(d.rect.x, -1.0f) << name << ": \"" << d.text << "\"";
            EXPECT_GE(d.rect.y, -1.0f) << name << ": \"" << d.text << "\"";
            EXPECT_LE(d.rect.x + d.rect.z, kW + 1.0f) << name << ": \"" << d.text << "\"";
            EXPECT_LE(d.rect.y + d.rect.w, kH + 1.0f) << name << ": \"" << d.text << "\"";
        }
        EXPECT_GT(texts, 5) << name;
        EXPECT_TRUE(popup->activeInHierarchy()) << name;
        if (const char* dir = std::getenv("CARHOP_SHOTS_DIR"); dir && *dir) {
            EXPECT_TRUE(renderer->SaveScreenshot(std::string(dir) + "/" + name));
        }
    }

    // A player at `level` who has just been paid `bill`, holding `coins`.
    void Win(int level, int bill, int coins) {
        g.prefs().SetInt(SharedPref::HighestLevel, level);
        GameManager::SetCoinsCount(coins);
        DishMachinesHandler::price = bill;
        gm->EnableGameWin();
        g.w().StepSeconds(2.0f);
    }

    FakeServices fakes;
    GameWorld g;
    GameManager* gm = nullptr;
    RenderFrame frame;
};
}  // namespace

TEST_F(PopupShot, LevelComplete) {
    Win(2, 62, 262);
    Shoot(gm->wPh->node(), "level-complete.png");
}

TEST_F(PopupShot, RecipeBook) {
    g.prefs().SetInt(SharedPref::HighestLevel, 12);
    g.prefs().SetString(GameProgress::PurchaseKey(DishCode::Don), "1,1,1,0,0");
    gm->ReciepyBtnClicked();
    g.w().StepSeconds(2.0f);
    Shoot(gm->wPh->node(), "recipe-book.png");
}

TEST_F(PopupShot, NotEnough) {
    Win(2, 38, 20);
    WinPopupHandler* wp = gm->wPh.Get();
    UnlockDishBarConfig* due = nullptr;
    for (std::size_t k = 0; k < wp->allBars.size(); ++k)
        if (UnlockDishBarConfig* b = wp->BarAt(k); b && b->canUnlock) due = b;
    ASSERT_NE(due, nullptr) << "a variant is due at level 3";
    due->BuyBtnClicked();
    g.w().StepSeconds(1.0f);
    Shoot(gm->notEnoughPopup->node(), "not-enough.png");
}
