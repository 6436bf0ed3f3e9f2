// The payment station as a player sees it, drawn offscreen from the shipped game scene: the
// card terminal's keys and the drawer's money are on screen where the pointer can reach them,
// each with its worth written over it. With CARHOP_DOCS_DIR set the frames are also written
// there (docs/pay-card.png, docs/pay-cash.png; see tools/shoot_docs.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "OffscreenGL.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/RenderFrame.h"
#include "engine/input/Input.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/GameSession.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/presentation/CameraController.h"
#include "game/serving/CashHandler.h"
#include "game/serving/CollectionHandler.h"
#include "platform/Random.h"
#include "render/Renderer.h"
#include "render/Window.h"

namespace {
// Portrait as on a phone, and a landscape desktop window.
template <int kW, int kH>
class ScreensAt : public OffscreenSuite<kW, kH> {
protected:
    using OffscreenSuite<kW, kH>::window;
    using OffscreenSuite<kW, kH>::renderer;
    void SetUp() override {
        OffscreenSuite<kW, kH>::SetUp();
        if (this->IsSkipped()) return;
        Log::SetConsoleEnabled(false);
        Content::SetRoot(CARHOP_CONTENT_DIR);
        std::string error;
        session = GameSession::Open(std::make_unique<MemoryPrefs>(),
                                    std::make_unique<SeededRandom>(7), &error);
        ASSERT_TRUE(session) << error;
        world = std::make_unique<TestWorld>();
        world->engine.SetScreenSize(kW, kH);
        ASSERT_TRUE(world->LoadSceneFile("scenes/Main.json")) << world->lastError;
        world->StepSeconds(3.0f);  // the customer's car has pulled up
        cash = CashHandler::Instance();
        ASSERT_NE(cash, nullptr);
        // As in a level: the main menu is away and the in-level bar is up.
        GameManager::instance->SetMainMenu(false);
        GameManager::instance->SetBackPanel(true);
        InteractionHandler::AllowInteraction = true;
    }
    void TearDown() override {
        world.reset();
        random.reset();
        session.reset();
    }
    // Opens the payment with the coin toss and the overpay fixed, and waits for the camera.
    void Open(int bill, int cashToss, int overpay) {
        auto s = std::make_unique<ScriptedRandom>();
        s->PushInt(cashToss);
        s->PushInt(overpay - 10);
        for (int filler : {3, 6, 8, 1, 4, 2}) s->PushInt(filler - 1);  // filler digits, shuffle
        random = std::make_unique<ScopedRandom>(std::move(s));
        cash->SetTotalPrice(bill);
        Settle();
    }
    void Settle() {
        world->StepUntil([] { return CameraController::instance->IsCamShifted(); }, 600);
        world->StepSeconds(0.5f);
    }
    void Shoot(const std::string& name) {
        RenderFrame frame;
        world->engine.BuildRenderFrame(frame, kW, kH);
        renderer->Draw(frame);
        const char* dir = std::getenv("CARHOP_DOCS_DIR");
        if (!dir || name.empty()) return;
        // Landscape pictures go with the other layouts.
        const std::filesystem::path to =
            kLandscape ? std::filesystem::path(dir) / "layouts" /
                             (name + "-" + std::to_string(kW) + "x" + std::to_string(kH) + ".png")
                       : std::filesystem::path(dir) / (name + ".png");
        std::filesystem::create_directories(to.parent_path());
        EXPECT_TRUE(renderer->SaveScreenshot(to.string()));
    }
    static bool OnScreen(const Node* n, glm::vec2& at) {
        return Input::ScreenPositionOf(n, at) && at.x > 20 && at.x < kW - 20 && at.y > 20 &&
               at.y < kH - 20;
    }

    static constexpr bool kLandscape = kW > kH;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<TestWorld> world;
    std::unique_ptr<ScopedRandom> random;
    CashHandler* cash = nullptr;
};
using PaymentScreens = ScreensAt<540, 960>;
using PaymentScreensLandscape = ScreensAt<960, 540>;
}  // namespace

TEST_F(PaymentScreens, CardKeysAreReadableAndReachable) {
    Open(138, 0, 40);
    ASSERT_TRUE(cash->cCardObj->activeInHierarchy());
    for (int i = 0; i < 4; ++i) {
        glm::vec2 at;
        Button* key = cash->guessBtns[static_cast<std::size_t>(i)].myBtn.Get();
        ASSERT_TRUE(OnScreen(key->node(), at)) << "key " << i + 1;
        const glm::vec4 r = key->GetComponent<RectTransform>()->WindowRect();
        EXPECT_GE(r.z, 100.0f) << "a key a thumb can hit";
        EXPECT_EQ(cash->guessBtns[static_cast<std::size_t>(i)].MyTxt()->text.size(), 1u);
    }
    // Type 1, 3: the entry shows what was typed so far.
    for (int digit : {1, 3}) {
        for (const BtnConfig& k : cash->guessBtns) {
            // Keys are shuffled, so they are found by their number and not their place. The break
            // keeps it to one press a digit, even if a filler key carries the same number.
            if (k.Assignednumber() != digit) continue;
            ASSERT_TRUE(Input::ClickNode(k.myBtn->node()));
            world->Step(3);
            break;
        }
    }
    // Two of the three digits of 138, so the entry is still unfinished when the picture is taken.
    EXPECT_EQ(cash->ccPaymentText->text, "13");
    Shoot("pay-card");
}

TEST_F(PaymentScreens, DrawerMoneyIsOnScreenWithItsWorthOverIt) {
    Open(35, 1, 42);
    for (const CashHandler::BankNote& n : cash->myNotes) {
        glm::vec2 at;
        EXPECT_TRUE(OnScreen(n.intractiveNote.Get(), at)) << n.Worth();
    }
    // Give 20 and 20: two copies on the change mat, the change display says 2.
    for (int k = 0; k < 2; ++k) {
        // Entry 4 is the 20: two taps bring notePrice to 40.
        Node* twenty = cash->myNotes[4].intractiveNote.Get();
        ASSERT_TRUE(Input::ClickNode(twenty));
        world->Step(20);
    }
    world->StepSeconds(2.5f);
    EXPECT_EQ(cash->notePrice, 40);
    // Still to give: 42 - 40 = 2.
    EXPECT_EQ(cash->cMacChangeTxt->text, "2");
    EXPECT_EQ(cash->usedNotes.size(), 2u);
    for (const Handle<Node>& h : cash->usedNotes) {
        glm::vec2 at;
        EXPECT_TRUE(OnScreen(h.Get(), at)) << "a given note can be tapped back";
    }
    Shoot("pay-cash");
}

TEST_F(PaymentScreens, ServedCustomerGetsTheBag) {
    Open(24, 1, 10);
    ASSERT_TRUE(Input::ClickNode(cash->myNotes[3].intractiveNote.Get()));
    world->StepUntil([&] { return cash->count != 0; }, 600);
    world->StepSeconds(3.4f);
    EXPECT_TRUE(CollectionHandler::Instance()->foodBag->activeInHierarchy());
    glm::vec2 at;
    EXPECT_TRUE(OnScreen(CollectionHandler::Instance()->foodBag.Get(), at));
    Shoot("");  // docs/served.png comes from a played level (ServedShotsTest.cpp)
}

TEST_F(PaymentScreens, EveryCollectionPlaceIsInViewAtTheCollectionStation) {
    CameraController::instance->ShiftCameTo(CamPos::CollectionArea);
    Settle();
    CollectionHandler* area = CollectionHandler::Instance();
    for (const auto& place : area->collectionPointsInfo) {
        glm::vec2 at;
        EXPECT_TRUE(OnScreen(place.position.Get(), at)) << place.positonName;
    }
    // A stand-in dish per place, as the counters would hand them over.
    for (const auto& place : area->collectionPointsInfo) {
        Node* dish = world->CreateNode("Dish");
        dish->mesh.shape = MeshShape::Cylinder;
        dish->mesh.color = glm::vec4(0.95f, 0.75f, 0.45f, 1.0f);
        dish->SetLocalScale({0.13f, 0.05f, 0.13f});
        dish->SetPosition(area->collectionPoint->position() + glm::vec3(0.0f, 0.0f, 0.4f));
        area->SendToCollectionPoint(dish, place.DishMachine);
    }
    world->StepSeconds(2.0f);
    EXPECT_EQ(area->customerOrder.size(), area->collectionPointsInfo.size());
    Shoot("");  // docs/collection.png comes from a played level (ServedShotsTest.cpp)
}

TEST_F(PaymentScreensLandscape, KeysAndMoneyStayOnAWideWindow) {
    Open(138, 0, 40);
    for (const BtnConfig& k : cash->guessBtns) {
        glm::vec2 at;
        EXPECT_TRUE(OnScreen(k.myBtn->node(), at)) << k.MyTxt()->text;
    }
    glm::vec2 at;
    EXPECT_TRUE(OnScreen(cash->okBtn.myBtn->node(), at));
    EXPECT_TRUE(OnScreen(cash->ccPriceText->node(), at));
    Shoot("pay-card");
    // This test opens two payments in one world, so the card terminal is reset before the cash
    // payment starts with a new script.
    cash->ResetCMachine();
    Open(35, 1, 42);
    for (const CashHandler::BankNote& n : cash->myNotes)
        EXPECT_TRUE(OnScreen(n.intractiveNote.Get(), at)) << n.Worth();
    // The change display is read while giving money back, so it has to stay in view along with the
    // notes.
    EXPECT_TRUE(OnScreen(cash->cMacChangeTxt->node(), at));
    Shoot("pay-cash");
}
