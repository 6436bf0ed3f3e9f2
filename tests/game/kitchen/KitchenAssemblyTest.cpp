// The shipped kitchen's assembly content: every counter spawns its dish, the slot pieces of a
// counter differ in shape and colour, and at the donut, wrap and pizza counters a portion takes
// its ingredients from the slots through pointer events on the real scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "app/Autoplay.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Timeline.h"
#include "engine/camera/Camera.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameManager.h"
#include "game/core/GameProgress.h"
#include "game/core/SharedPref.h"
#include "game/kitchen/CheckPointTopping.h"
#include "game/kitchen/TrigerEnterDetector.h"
#include "game/presentation/CameraController.h"
#include "game/progression/TutorialManager.h"
#include "support/AssemblyScene.h"

namespace {

struct Kitchen {
    GameWorld g;
    DishMachinesHandler* handler = nullptr;

    Kitchen() {
        GameWorld::BuyEveryVariant();
        if (!g.w().LoadSceneFile("scenes/Main.json")) return;
        handler = DishMachinesHandler::instance;
        g.w().Step();
    }
    // Sets a counter up for one portion of a variant as the handler does, spawns its dish the
    // way its first step will (unless the bot is to take that step), and brings the camera
    // there.
    DishMachineConfig* Portion(MachineName at, DishCode code, int varId, bool spawn = true) {
        DishMachineConfig* c = handler ? handler->GetMyDishMachine(at) : nullptr;
        if (!c) return nullptr;
        handler->curDMC = c;
        c->SetDishMachineVar(code);
        c->AddOrderVarToQueue({VarInfo{varId, 1}});
        if (spawn) c->SetDishVariant();
        CameraController::instance->ShiftCameTo(DishMachinesHandler::GetDestPos(at));
        g.w().StepUntil([] { return CameraController::instance->IsCamShifted(); }, 600);
        g.w().Step();
        InteractionHandler::AllowInteraction = true;
        // As in a level: the main menu is away, so nothing takes the camera back to it.
        if (Node* menu = GameManager::instance->general.mainMenu.Get()) menu->SetActive(false);
        return c;
    }
    ~Kitchen() {
        InteractionHandler::AllowInteraction = false;
        // A finished wrap or pizza starts its serve tutorial; it must not outlive the test.
        TutorialManager::isTutRunning = TutorialManager::showNext = false;
        TutorialManager::canShowTut = false;
        TutorialManager::tutId = TutorialManager::tutPhaseIndex = 0;
    }

    // The bot cooks the portion's first steps until the moment holds, then lifts its finger.
    bool CookUntil(DishMachineConfig* c, const std::function<bool()>& moment) {
        Autoplay bot(1, 3);
        const bool reached = g.w().StepUntil(
            [&] {
                if (moment()) return true;
                bot.TickCounter(*c);
                return false;
            },
            60 * 30);
        Input::ReleasePointer();
        g.w().Step(3);
        return reached;
    }

    // Drags the slot item of an ingredient onto the dish and lets go, in small pointer moves.
    // With waypoints, the finger goes on from one point over the dish to the next before it
    // lets go (offsets from the dish's centre).
    bool DragOnto(DishMachineConfig* c, int ingId,
                  const std::vector<glm::vec3>& waypoints = {glm::vec3(0.0f)}) {
        Node* item = nullptr;
        for (const auto& i : c->myIngredients)
            if (i.id == ingId) item = i.myIngObj.Get();
        Node* dish = c->spawnedObj.Get();
        glm::vec2 from, to;
        if (!item || !dish) {
            ADD_FAILURE() << "no slot item " << ingId << " or no dish";
            return false;
        }
        // Reports where the item lies and whether it is active, since an item outside the view and
        // an inactive one both fail here.
        if (!Input::ScreenPositionOf(item, from)) {
            const glm::vec3 s = Camera::main()->WorldToScreenPoint(item->position());
            ADD_FAILURE() << "slot item " << item->Path() << " not on screen: " << s.x << ", "
                          << s.y << ", " << s.z << " active " << item->activeInHierarchy();
            return false;
        }
        // Presses six pixels above the item's projected centre and gives the press a frame of its
        // own before the first move.
        Input::InjectPointer(PointerPhase::Down, from + glm::vec2(0, -6));
        g.w().Step();
        for (const glm::vec3& offset : waypoints) {
            to = AssemblyScene::Screen(dish->position() + offset + glm::vec3(0, 0.06f, 0));
            // Thirty moves with a frame after each let the carried item pass over the dish
            // gradually; a single jump would skip the colliders in between.
            for (int k = 1; k <= 30; ++k) {
                Input::InjectPointer(PointerPhase::Move, from + (to - from) * (k / 30.0f));
                g.w().Step();
            }
            g.w().Step(3);
            // The next leg starts where this one ended, so the path through several waypoints has
            // no jump back to the slot.
            from = to;
        }
        g.w().Step(3);
        // The three frames before this let the item catch up with the finger; the release then
        // takes effect in the frame after it.
        Input::ReleasePointer();
        g.w().Step();
        return true;
    }
    // Looks for the first preview row with this ingredient and returns whether its completion
    // image is active. An ingredient without a row also gives false, so a false result does not
    // prove that the row exists.
    bool Ticked(DishMachineConfig* c, int id) {
        for (const auto& h : c->ingPreBars)
            if (h && h->myIngData.id == id && h->completionImg)
                return h->completionImg->activeSelf();
        return false;
    }
};

TEST(KitchenAssembly, EveryCounterSpawnsADishWithItsAssemblyParts) {
    Kitchen k;
    ASSERT_NE(k.handler, nullptr) << k.g.w().lastError;
    const std::pair<MachineName, DishCode> counters[] = {
        {MachineName::DonutCounter, DishCode::Don},  {MachineName::WrapCounter, DishCode::Wap},
        {MachineName::CoffeeCounter, DishCode::Cof}, {MachineName::BakeryCounter, DishCode::Bak},
        {MachineName::Chiller, DishCode::Chl},       {MachineName::PizzaCounter, DishCode::Piz}};
    for (const auto& [at, code] : counters) {
        SCOPED_TRACE(ToString(at));
        DishMachineConfig* c = k.Portion(at, code, 1);
        ASSERT_NE(c, nullptr);
        DishVariantConfig* dish = c->spawnedDVC.Get();
        ASSERT_NE(dish, nullptr);
        EXPECT_EQ(dish->thisVarDMC.Get(), c);
        ASSERT_EQ(dish->ingrediantsPrefabs.size(), 9u);
        for (const auto& h : dish->ingrediantsPrefabs) EXPECT_TRUE(h);
        EXPECT_TRUE(dish->myAnimator);
        EXPECT_TRUE(dish->wrapIngHolder);
        EXPECT_EQ(TrigerEnterDetector::instance->dvc.Get(), dish) << "the newest dish's volume";
        // Slot pieces: one look per ingredient, never the same shapes, never the same colour.
        std::set<std::multiset<int>> shapes;
        std::set<std::string> colours;
        int pieces = 0;
        for (const auto& i : c->myIngredients) {
            auto* slot = i.myIngObj ? i.myIngObj->GetComponent<SlotIngConfig>() : nullptr;
            // Bottles are left out of the comparison, so pieces counts only slots with a loose
            // ingredient.
            if (!slot || slot->isBottle) continue;
            Node* lift = slot->ingHolder->Find("Lift");
            ASSERT_NE(lift, nullptr);
            std::multiset<int> s;
            for (std::size_t b = 0; b < lift->childCount(); ++b)
                s.insert(static_cast<int>(lift->GetChild(b)->mesh.shape));
            const glm::vec4 col = lift->GetChild(0)->mesh.color;
            // Only the piece's lowest shape number goes into the set. Pieces built from shapes {1,
            // 3} and {1, 5} would count as one look and fail the check, even though their full
            // lists differ.
            shapes.insert(std::multiset<int>{*s.begin()});
            // Takes the colour of the first part only, rounded to three decimals: 0.5001 and
            // 0.5004 would be the same colour here.
            colours.insert(fmt::format("{:.3f},{:.3f},{:.3f}", col.r, col.g, col.b));
            ++pieces;
        }
        EXPECT_EQ(static_cast<int>(shapes.size()), pieces) << "a shape per piece";
        EXPECT_EQ(static_cast<int>(colours.size()), pieces) << "a colour per piece";
        // The machine is reset and the old dish destroyed, with a frame to carry that out, before
        // the next counter gets its portion.
        c->ResetMachine();
        Destroy(dish->node());
        k.g.w().Step();
    }
    const Timeline* syrup = nullptr;
    DishMachineConfig* donut = k.Portion(MachineName::DonutCounter, DishCode::Don, 1);
    syrup = donut->spawnedObj->GetComponent<Timeline>();
    ASSERT_NE(syrup, nullptr);
    EXPECT_GE(syrup->duration(), 1.4f) << "the drizzle must be able to finish";
}

TEST(KitchenAssembly, SprinklesDraggedOntoAGlazedDonutLandOnItsSpots) {
    Kitchen k;
    ASSERT_NE(k.handler, nullptr) << k.g.w().lastError;
    DishMachineConfig* c =
        k.Portion(MachineName::DonutCounter, DishCode::Don, 4, false);  // 1, 4, 5
    ASSERT_NE(c, nullptr);
    // The spots come up with the glaze.
    ASSERT_TRUE(k.CookUntil(c, [&] { return c->isColorFilled; }));
    DishVariantConfig* dish = c->spawnedDVC.Get();
    ASSERT_EQ(dish->myOrderCombo, (std::vector<int>{1, 4, 5}));
    ASSERT_TRUE(dish->slotIngDetector->activeSelf());
    // Round the ring, over each of the five spots in turn.
    std::vector<glm::vec3> ring;
    for (const auto& h : dish->cptList) {
        glm::vec3 over = h->node()->position() - dish->node()->position();
        over.y = 0.0f;
        ring.push_back(over);
    }
    ASSERT_EQ(ring.size(), 5u);
    ASSERT_TRUE(k.DragOnto(c, 5, ring));
    int taken = 0;
    for (const auto& h : dish->cptList) taken += h->isToppingApplied ? 1 : 0;
    EXPECT_EQ(taken, 5) << "the carried sprinkles dropped on every spot they passed";
    for (const auto& h : dish->cptList) {
        if (h->isToppingApplied) {
            EXPECT_EQ(h->ingToActive, 5);
        }
    }
}

struct Filling {
    MachineName at;
    DishCode code;
    int variant;
    int stepsBefore;  // the steps the recipe takes before this filling
    int ingId;
};

TEST(KitchenAssembly, FillingsDroppedIntoTheDishAreTickedAndCounted) {
    for (const Filling& f : {Filling{MachineName::WrapCounter, DishCode::Wap, 1, 1, 2},
                             Filling{MachineName::PizzaCounter, DishCode::Piz, 1, 2, 3}}) {
        SCOPED_TRACE(ToString(f.at));
        Kitchen k;
        ASSERT_NE(k.handler, nullptr) << k.g.w().lastError;
        DishMachineConfig* c = k.Portion(f.at, f.code, f.variant, false);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(k.CookUntil(c, [&] {
            const DishVariantConfig* d = c->spawnedDVC.Get();
            return d && d->appliedIngCount == f.stepsBefore;
        }));
        DishVariantConfig* dish = c->spawnedDVC.Get();
        ASSERT_TRUE(k.DragOnto(c, f.ingId));
        EXPECT_TRUE(k.Ticked(c, f.ingId));
        k.g.w().StepSeconds(1.2f);
        EXPECT_EQ(dish->appliedIngCount, f.stepsBefore + 1);
        ASSERT_EQ(dish->wrapIngHolder->childCount(), 1u) << "the piece lies on the dish";
        // Its bits fell onto the dish for a second, then lost their bodies and stayed.
        Node* lift = dish->wrapIngHolder->GetChild(0)->Find("Lift");
        ASSERT_NE(lift, nullptr);
        for (std::size_t b = 0; b < lift->childCount(); ++b) {
            Node* bit = lift->GetChild(b);
            EXPECT_EQ(bit->GetComponent<Rigidbody>(), nullptr);
            EXPECT_EQ(bit->tag, SharedPref::DragArea);
            EXPECT_LT(bit->position().y - dish->node()->position().y, 0.08f) << bit->name;
        }
    }
}

}  // namespace

namespace {

TEST(KitchenAssembly, TheChocolateBottlePoursOverTheDonutAndCountsOnceEnoughFell) {
    Kitchen k;
    ASSERT_NE(k.handler, nullptr) << k.g.w().lastError;
    DishMachineConfig* c =
        k.Portion(MachineName::DonutCounter, DishCode::Don, 6, false);  // 1, 3, 8
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(k.CookUntil(c, [&] { return c->isColorFilled; })) << "glazed first";
    Node* item = nullptr;
    for (const auto& i : c->myIngredients)
        if (i.id == 8) item = i.myIngObj.Get();
    ASSERT_NE(item, nullptr);
    auto* bottle = item->GetComponent<SlotIngConfig>()->ingHolder->GetComponent<IngPrefabConfig>();
    ASSERT_NE(bottle, nullptr);
    EXPECT_EQ(bottle->dropingItems.size(), 50u);
    // Pour until enough has fallen, then let go: the syrup is ticked.
    const Handle<DishVariantConfig> donut = c->spawnedDVC;
    glm::vec2 from;
    ASSERT_TRUE(Input::ScreenPositionOf(item, from));
    const glm::vec2 over =
        AssemblyScene::Screen(c->spawnedObj->position() + glm::vec3(0, 0.06f, 0));
    Input::InjectPointer(PointerPhase::Down, from + glm::vec2(0, -6));
    k.g.w().Step();
    for (int i = 1; i <= 30; ++i) {
        Input::InjectPointer(PointerPhase::Move, from + (over - from) * (i / 30.0f));
        k.g.w().Step();
    }
    for (int i = 0; i < 120 && bottle->dropedAmount < 25; ++i) {
        Input::InjectPointer(PointerPhase::Move, over + glm::vec2(i % 2 ? 2.0f : -2.0f, 0));
        k.g.w().Step();
    }
    EXPECT_GE(bottle->dropedAmount, 25);
    Input::ReleasePointer();
    k.g.w().StepSeconds(1.0f);
    EXPECT_TRUE(k.Ticked(c, 8));
    ASSERT_TRUE(donut);
    EXPECT_GE(donut->wrapIngHolder->childCount(), 20u) << "splashes on the donut";
}

}  // namespace
