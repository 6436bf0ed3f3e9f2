// Cooking follows the recipe, on the shipped kitchen through pointer events: a piece, spot
// topping, bottle, glaze or item the recipe does not take at that step is refused (a piece
// falls as one let go beside the dish does, a bottle goes back to its place), nothing is
// counted, and the portion is still cooked to the end afterwards. The bot brings each portion
// to the moment of the wrong move and finishes it after.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "engine/camera/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "game/core/GameManager.h"
#include "game/kitchen/BottleHandler.h"
#include "game/kitchen/CheckPointTopping.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/kitchen/DishVariantConfig.h"
#include "game/kitchen/IngPrefabConfig.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/kitchen/SlotIngConfig.h"
#include "game/presentation/CameraController.h"
#include "game/progression/TutorialManager.h"
#include "game/serving/CollectionHandler.h"
#include "support/GameWorld.h"

namespace {
int Applied(const DishMachineConfig& c) {
    const DishVariantConfig* d = c.spawnedDVC.Get();
    return d ? d->appliedIngCount : -1;
}

int Cooked(const DishMachineConfig& c) {
    int n = 0;
    for (const VarInfo& v : c.cookedVarData) n += v.amount;
    return n;
}

// The ingredient pieces under a slot item: its own and any copy still carried or lying.
std::size_t Pieces(const Node* item) {
    std::vector<IngPrefabConfig*> found;
    item->GetComponentsInChildren(found, true);
    return found.size();
}

struct Kitchen {
    GameWorld g;
    DishMachinesHandler* handler = nullptr;
    DishMachineConfig* c = nullptr;

    Kitchen() {
        GameWorld::BuyEveryVariant();
        if (!g.w().LoadSceneFile("scenes/Main.json")) return;
        handler = DishMachinesHandler::instance;
        g.w().Step();
    }
    ~Kitchen() {
        InteractionHandler::AllowInteraction = false;
        // A finished wrap or pizza starts its serve tutorial; it must not outlive the test.
        TutorialManager::isTutRunning = TutorialManager::showNext = false;
        TutorialManager::canShowTut = false;
        TutorialManager::tutId = TutorialManager::tutPhaseIndex = 0;
    }

    // One portion of the variant at its counter, the camera there, as the kitchen leaves it.
    bool Open(MachineName at, DishCode code, int varId) {
        if (!handler) return false;
        c = handler->GetMyDishMachine(at);
        if (!c) return false;
        handler->curDMC = c;
        c->SetDishMachineVar(code);
        c->AddOrderVarToQueue({VarInfo{varId, 1}});
        CameraController::instance->ShiftCameTo(DishMachinesHandler::GetDestPos(at));
        g.w().StepUntil([] { return CameraController::instance->IsCamShifted(); }, 600);
        g.w().Step();
        InteractionHandler::AllowInteraction = true;
        if (Node* menu = GameManager::instance->general.mainMenu.Get()) menu->SetActive(false);
        return true;
    }
    // The bot cooks until the moment holds; then the finger is lifted and the scene settles.
    bool CookUntil(Autoplay& bot, const std::function<bool()>& moment, int frames = 60 * 40) {
        const bool reached = g.w().StepUntil(
            [&] {
                if (moment()) return true;
                bot.TickCounter(*c);
                return false;
            },
            frames);
        Input::ReleasePointer();
        g.w().Step(3);
        return reached;
    }
    bool FinishWith(Autoplay& bot) {
        return g.w().StepUntil(
            [&] {
                bot.TickCounter(*c);
                return Cooked(*c) == 1;
            },
            60 * 60);
    }
    Node* Item(int id) const { return c->IngObject(id); }
    glm::vec2 Screen(const glm::vec3& p) const {
        const glm::vec3 s = Camera::main()->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    // Carries the slot item over the points (offsets from the dish's centre, a little above
    // it) and lets go there.
    bool Drag(int id, const std::vector<glm::vec3>& over) {
        Node* item = Item(id);
        Node* dish = c->spawnedObj.Get();
        glm::vec2 from;
        if (!item || !dish || !Input::ScreenPositionOf(item, from)) return false;
        from += glm::vec2(0, -6);
        Input::InjectPointer(PointerPhase::Down, from);
        g.w().Step();
        for (const glm::vec3& offset : over) {
            const glm::vec2 to = Screen(dish->position() + offset + glm::vec3(0, 0.06f, 0));
            for (int k = 1; k <= 30; ++k) {
                Input::InjectPointer(PointerPhase::Move, from + (to - from) * (k / 30.0f));
                g.w().Step();
            }
            for (int k = 0; k < 20; ++k) {  // a moment there, a bottle wiggling to pour
                Input::InjectPointer(PointerPhase::Move, to + glm::vec2(k % 2 ? 2.0f : -2.0f, 0));
                g.w().Step();
            }
            from = to;
        }
        Input::ReleasePointer();
        g.w().Step();
        return true;
    }
    bool Tap(const Node* n) {
        if (!n) return false;
        glm::vec3 p = n->position();
        if (const Collider* col = n->GetComponent<Collider>()) p += n->rotation() * col->center;
        const glm::vec2 at = Screen(p);
        Input::InjectPointer(PointerPhase::Down, at);
        Input::InjectPointer(PointerPhase::Up, at);
        g.w().Step(2);
        return true;
    }
    std::vector<glm::vec3> OverTheSpots() const {
        std::vector<glm::vec3> ring;
        const DishVariantConfig* d = c->spawnedDVC.Get();
        for (const auto& h : d->cptList) {
            glm::vec3 o = h->node()->position() - d->node()->position();
            o.y = 0.0f;
            ring.push_back(o);
        }
        return ring;
    }
};

enum class Move { DragOnto, DragOverSpots, Tap };

struct WrongStep {
    const char* what;
    MachineName at;
    DishCode code;
    int variant;
    int cookedSteps;  // the bot cooks until this many steps are counted...
    bool glazed;      // ...and, at the donut, until the glaze is on
    Move move;
    int ingId;  // what the player uses wrongly
};

void PrintTo(const WrongStep& w, std::ostream* os) {
    *os << w.what;
}

const WrongStep kWrongSteps[] = {
    // Sprinkles on a glaze-only donut before the glaze: the spots are not there yet.
    {"sprinkles before the glaze", MachineName::DonutCounter, DishCode::Don, 2, 1, false,
     Move::DragOnto, 5},
    {"coconut on a sprinkle donut's spots", MachineName::DonutCounter, DishCode::Don, 4, 2, true,
     Move::DragOverSpots, 6},
    {"sprinkles on a caramel donut", MachineName::DonutCounter, DishCode::Don, 5, 2, true,
     Move::DragOnto, 5},
    {"chocolate drizzle before the glaze", MachineName::DonutCounter, DishCode::Don, 6, 1, false,
     Move::DragOnto, 8},
    {"chocolate drizzle on a caramel donut", MachineName::DonutCounter, DishCode::Don, 5, 2, true,
     Move::DragOnto, 8},
    {"the wrong glaze", MachineName::DonutCounter, DishCode::Don, 3, 1, false, Move::Tap, 2},
    {"caramel bottle before the glaze", MachineName::DonutCounter, DishCode::Don, 5, 1, false,
     Move::Tap, 7},
    {"a filling on the raw tortilla", MachineName::WrapCounter, DishCode::Wap, 1, 0, false,
     Move::DragOnto, 2},
    {"the second filling first", MachineName::WrapCounter, DishCode::Wap, 1, 1, false,
     Move::DragOnto, 3},
    {"cheese before the sauce", MachineName::PizzaCounter, DishCode::Piz, 1, 1, false,
     Move::DragOnto, 3},
    {"syrup before the cream", MachineName::CoffeeCounter, DishCode::Cof, 3, 2, false, Move::Tap,
     5},
    {"another bakery item", MachineName::BakeryCounter, DishCode::Bak, 1, 0, false, Move::Tap, 2},
};

class RecipeOrder : public ::testing::TestWithParam<WrongStep> {};

TEST_P(RecipeOrder, AWrongStepIsRefusedUncountedAndThePortionStillCooks) {
    const WrongStep w = GetParam();
    Kitchen k;
    ASSERT_TRUE(k.Open(w.at, w.code, w.variant)) << k.g.w().lastError;
    DishMachineConfig& c = *k.c;
    Autoplay bot(1, 3);
    const bool single = w.at == MachineName::BakeryCounter;
    ASSERT_TRUE(k.CookUntil(bot, [&] {
        if (single) return true;
        if (!c.spawnedObj || Applied(c) < w.cookedSteps) return false;
        if (w.at == MachineName::WrapCounter && w.cookedSteps == 0) return true;
        if (w.at == MachineName::CoffeeCounter) {  // the cup stands where it is dressed
            const glm::vec3 gap = c.spawnedObj->position() - c.placementPos->position();
            if (glm::dot(gap, gap) > 1e-6f) return false;
        }
        return !w.glazed || c.isColorFilled;
    }));
    const int before = Applied(c), refusedBefore = c.refusals;
    const std::size_t onDish =
        c.spawnedDVC ? c.spawnedDVC->wrapIngHolder->childCount() : std::size_t{0};
    Node* item = k.Item(w.ingId);
    ASSERT_NE(item, nullptr);
    const SlotIngConfig* slot = item->GetComponent<SlotIngConfig>();
    const glm::vec3 bottleHome = slot && slot->isBottle ? slot->initPos : glm::vec3(0.0f);
    const std::size_t piecesBefore = Pieces(item);
    switch (w.move) {
        case Move::DragOnto:
            ASSERT_TRUE(k.Drag(w.ingId, {glm::vec3(0.0f)}));
            break;
        case Move::DragOverSpots:
            ASSERT_TRUE(k.Drag(w.ingId, k.OverTheSpots()));
            break;
        case Move::Tap:
            ASSERT_TRUE(k.Tap(item));
            break;
    }
    k.g.w().StepSeconds(1.5f);
    EXPECT_EQ(c.refusals, refusedBefore + 1) << "refused once, at one place";
    EXPECT_EQ(Applied(c), single ? -1 : before) << "nothing counted";
    EXPECT_EQ(Cooked(c), 0);
    if (c.spawnedDVC) {
        EXPECT_EQ(c.spawnedDVC->wrapIngHolder->childCount(), onDish) << "no piece stays on it";
        for (const auto& spot : c.spawnedDVC->cptList)
            EXPECT_NE(spot->ingToActive, w.ingId) << "no spot took it";
    }
    if (slot && !slot->isBottle) {
        EXPECT_EQ(Pieces(item), piecesBefore) << "the carried copy fell and went";
    }
    if (slot && slot->isBottle) {
        EXPECT_LT(glm::distance(slot->ingHolder->position(), bottleHome), 1e-3f)
            << "the bottle went back to its place";
        EXPECT_TRUE(slot->isIntractable) << "and can be picked again";
    }
    // The right steps after it make the dish, whole.
    ASSERT_TRUE(k.FinishWith(bot)) << Applied(c) << " steps counted";
    const CollectionHandler* area = CollectionHandler::Instance();
    ASSERT_TRUE(k.g.w().StepUntil([&] { return area->AllArrived(); }, 600));
    ASSERT_FALSE(area->customerOrder.empty());
    const DishVariantConfig* served = area->customerOrder.back()->GetComponent<DishVariantConfig>();
    ASSERT_NE(served, nullptr);
    EXPECT_TRUE(served->IsDishReady())
        << served->appliedIngCount << " steps for a recipe of " << served->myOrderCombo.size();
}

INSTANTIATE_TEST_SUITE_P(Kitchen, RecipeOrder, ::testing::ValuesIn(kWrongSteps),
                         [](const auto& info) {
                             std::string n;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
                             return n;
                         });

// The cup is filled once: the coffee button held again when the cup stands to be dressed
// pours nothing, counts nothing and serves nothing; the cream and the syrup still go on.
TEST(RecipeOrderCoffee, TheCupIsFilledOnlyOnce) {
    Kitchen k;
    ASSERT_TRUE(k.Open(MachineName::CoffeeCounter, DishCode::Cof, 3));  // 1, 11, 4, 5
    DishMachineConfig& c = *k.c;
    Autoplay bot(1, 3);
    ASSERT_TRUE(k.CookUntil(bot, [&] {
        if (Applied(c) != 2) return false;
        const glm::vec3 gap = c.spawnedObj->position() - c.placementPos->position();
        return glm::dot(gap, gap) < 1e-6f;
    }));
    ASSERT_TRUE(c.canfillGlass) << "the cup at its dressing spot takes the button again";
    glm::vec2 at;
    ASSERT_TRUE(Input::ScreenPositionOf(k.Item(11), at));
    Input::InjectPointer(PointerPhase::Down, at);
    k.g.w().StepSeconds(3.0f);  // longer than a whole fill
    Input::ReleasePointer();
    k.g.w().StepSeconds(1.0f);
    EXPECT_EQ(Applied(c), 2);
    EXPECT_EQ(Cooked(c), 0) << "not served without its cream and syrup";
    ASSERT_TRUE(k.FinishWith(bot));
    const CollectionHandler* area = CollectionHandler::Instance();
    ASSERT_TRUE(k.g.w().StepUntil([&] { return area->AllArrived(); }, 600));
    const DishVariantConfig* cup = area->customerOrder.back()->GetComponent<DishVariantConfig>();
    EXPECT_EQ(cup->appliedIngCount, 4);
    EXPECT_TRUE(cup->ingrediantsPrefabs[1]->activeSelf()) << "the cream is on";
}
}  // namespace
