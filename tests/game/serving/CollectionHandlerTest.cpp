// The collection area of the shipped game scene: flights to the landing point, places per
// counter, the overflow place, the reset.
#include <gtest/gtest.h>

#include "game/serving/CollectionHandler.h"
#include "support/GameWorld.h"

namespace {
// Each test sends dishes to the handler of the freshly loaded scene, steps the world until
// inFlight is empty, then reads the outcome from the dish's parent node and from customerOrder.
struct Collection : ::testing::Test {
    GameWorld g;
    CollectionHandler* ch = nullptr;
    void SetUp() override {
        ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
        g.w().Step();
        ch = CollectionHandler::Instance();
        ASSERT_NE(ch, nullptr);
    }
    // A finished dish standing `offset` away from the landing point.
    Node* Dish(glm::vec3 offset = {0.0f, 0.0f, 0.6f}) {
        Node* d = g.w().CreateNode("Dish" + std::to_string(++made));
        d->SetPosition(ch->collectionPoint->position() + offset);
        // The turn of 40 degrees matters: a landed dish is expected to have zero angles, which
        // would prove nothing if it had started out square.
        d->SetEulerAngles({0.0f, 40.0f, 0.0f});
        return d;
    }
    // False when a dish is still flying after 600 frames, ten seconds at 60 frames a second, so a
    // stuck flight fails the test instead of hanging it.
    bool AllLanded() {
        return g.w().StepUntil([&] { return ch->inFlight.empty(); }, 60 * 10);
    }
    std::string PlaceOf(const Node* dish) { return dish->parent() ? dish->parent()->name : ""; }
    int made = 0;
};
}  // namespace

TEST_F(Collection, DishesOfOneCounterTakeItsPlacesInOrderThenStackOnTheFirstPlace) {
    const std::vector<std::string> expected = {"DonutCounterFront", "DonutCounterBack",
                                               "DonutCounterHigh", "DonutCounterFront"};
    std::vector<Node*> dishes;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        dishes.push_back(Dish());
        ch->SendToCollectionPoint(dishes.back(), MachineName::DonutCounter);
        ASSERT_TRUE(AllLanded());
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(PlaceOf(dishes[i]), expected[i]) << "dish " << i + 1;
        EXPECT_LT(glm::length(dishes[i]->localPosition()), 1e-5f);
        EXPECT_LT(glm::length(dishes[i]->eulerAngles()), 1e-3f) << "set down square";
    }
    ASSERT_EQ(ch->customerOrder.size(), 4u);
    EXPECT_EQ(ch->customerOrder[3].Get(), dishes[3]);
}

// The fourth pizza finds its counter's places used up. The donut test cannot tell element zero
// from the counter's own first place, since both give DonutCounterFront; here the last check
// proves that element zero belongs to another counter.
TEST_F(Collection, AnOverflowDishGoesToElementZeroWhateverItsCounter) {
    for (int i = 0; i < 4; ++i) {
        ch->SendToCollectionPoint(Dish(), MachineName::PizzaCounter);
        ASSERT_TRUE(AllLanded());
    }
    EXPECT_EQ(PlaceOf(ch->customerOrder[3].Get()), ch->collectionPointsInfo[0].position->name);
    EXPECT_NE(ch->collectionPointsInfo[0].DishMachine, MachineName::PizzaCounter);
}

// The cases fix the speed at 3 units a second: 1.5 / 3 = 0.5 s and 6 / 3 = 2 s, each with flyDelay
// added.
TEST_F(Collection, FlightTakesDistanceOverSpeedAfterTheDelay) {
    struct Case {
        float distance;
        float seconds;
    };
    for (Case c : {Case{0.0f, 0.0f}, Case{1.5f, 0.5f}, Case{6.0f, 2.0f}}) {
        Node* d = Dish({0.0f, 0.0f, c.distance});
        ch->SendToCollectionPoint(d, MachineName::WrapCounter);
        int frames = 0;
        ASSERT_TRUE(g.w().StepUntil([&] {
            ++frames;
            return ch->inFlight.empty();
        }));
        const float took = static_cast<float>(frames - 1) / 60.0f;
        EXPECT_NEAR(took, c.seconds + ch->flyDelay, 2.5f / 60.0f) << "distance " << c.distance;
        // Zero distance is the first case, so no earlier flight of this handler can have touched
        // the counter.
        if (c.distance == 0.0f) {
            EXPECT_EQ(ch->asda, 0) << "no movement frame";
        }
        ch->ResetCollectionArea();
        g.w().Step();
    }
}

// At 3 units a second a needs 0.6 s and b 0.1 s. Sent 0.2 s later, b is down at 0.3 s plus the
// delay, ahead of a, so customerOrder follows landing and not sending.
TEST_F(Collection, ASecondHandOverMidFlightFliesOnItsOwn) {
    Node* a = Dish({0.0f, 0.0f, 1.8f});
    Node* b = Dish({0.0f, 0.0f, 0.3f});
    ch->SendToCollectionPoint(a, MachineName::CoffeeCounter);
    g.w().StepSeconds(0.2f);
    ch->SendToCollectionPoint(b, MachineName::Chiller);
    ASSERT_TRUE(AllLanded());
    EXPECT_EQ(PlaceOf(a), "CoffeeCounterFront");
    EXPECT_EQ(PlaceOf(b), "ChillerFront");
    ASSERT_EQ(ch->customerOrder.size(), 2u);
    EXPECT_EQ(ch->customerOrder[0].Get(), b) << "the nearer dish lands first";
}

TEST_F(Collection, ResetHidesTheBagAndTakesEverythingAwayFlightsIncluded) {
    ch->foodBag->SetActive(true);
    ch->ResetCollectionArea();  // nothing collected: only the bag goes
    EXPECT_FALSE(ch->foodBag->activeSelf());
    EXPECT_TRUE(ch->customerOrder.empty());

    Node* landed = Dish();
    ch->SendToCollectionPoint(landed, MachineName::BakeryCounter);
    ASSERT_TRUE(AllLanded());
    // Handles, because they can still be tested after the node is destroyed, when a raw pointer
    // would dangle.
    const Handle<Node> kept = landed;
    // Three units take a second to fly, so this dish is still in the air when the reset comes 0.3
    // s later.
    const Handle<Node> flying = Dish({0.0f, 0.0f, 3.0f});
    ch->SendToCollectionPoint(flying.Get(), MachineName::BakeryCounter);
    g.w().StepSeconds(0.3f);
    ch->ResetCollectionArea();
    // Asked before the next step: the place must be released within the reset call itself, while
    // the nodes are only checked after further frames.
    EXPECT_FALSE(ch->collectionPointsInfo[3].IsPlaceTaken()) << "free at once";
    g.w().StepSeconds(2.0f);
    EXPECT_FALSE(kept) << "destroyed";
    EXPECT_FALSE(flying) << "a dish in flight must not land in the next level";
    EXPECT_TRUE(ch->customerOrder.empty());
    // The place is free for the next level's dish.
    Node* next = Dish();
    ch->SendToCollectionPoint(next, MachineName::BakeryCounter);
    ASSERT_TRUE(AllLanded());
    EXPECT_EQ(PlaceOf(next), "BakeryCounterFront");
}
