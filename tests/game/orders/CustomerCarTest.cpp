/*
 * Checks what happens each time a customer car goes from hidden to shown: one of two figures is
 * seated, the body is painted, the arrival sound plays and the wheels spin. Build leaves the car
 * hidden with its handler filled in, so a test that cares about the outcome queues its random
 * draws first and then calls SetActive(true). The painted colour is read back from the handler and
 * from the body nodes. The wheels answer to a single static flag, which the handler sets and
 * clears.
 */
#include <gtest/gtest.h>

#include <glm/gtx/quaternion.hpp>

#include "engine/core/Time.h"
#include "game/orders/CustomerCarHandler.h"
#include "game/orders/WheelSpin.h"
#include "game/presentation/AudioController.h"
#include "support/GameWorld.h"

namespace {
struct Car {
    GameWorld g;
    AudioController* audio = nullptr;
    Node* car = nullptr;
    CustomerCarHandler* handler = nullptr;
    Node* figures[2] = {};
    Node* body = nullptr;
    Node* trim = nullptr;
    Node* wheels[2] = {};

    // Built hidden, like the car the play button hides, so each test decides when it shows.
    void Build() {
        audio = g.w().CreateNode("Audio")->AddComponent<AudioController>();
        g.w().Step();
        car = g.w().CreateNode("Car");
        car->SetActive(false);
        figures[0] = g.w().CreateNode("Customer0", car);
        figures[1] = g.w().CreateNode("Customer1", car);
        body = g.w().CreateNode("Body", car);
        trim = g.w().CreateNode("Trim", car);
        // The reference to the pointer makes the loop fill the wheels array itself; a plain auto*
        // would leave both entries null.
        for (auto*& w : wheels) {
            w = g.w().CreateNode("Wheel", car);
            w->AddComponent<WheelSpin>();
        }
        handler = car->AddComponent<CustomerCarHandler>();
        // Both lists have to be filled before the car is first shown, because showing it is what
        // picks from the figures and paints the body nodes.
        handler->customerBodys = {figures[0], figures[1]};
        handler->carBodyMat = {body, trim};
    }
};
}  // namespace

TEST(CustomerCar, BoundaryDrawsPickFigureAndColour) {
    struct Case {
        const char* name;
        float figureDraw;
        std::vector<float> colourValues;  // first: the white/black draw; then channel levels
        std::vector<int> channelPicks;    // index draws into the remaining choices
        bool firstFigure;
        glm::vec3 colour;
    };
    // The channel picks index a shrinking list of zero, one and random. With 1,1,0, red takes
    // index 1, which is one; zero and random remain, so green takes index 1, which is random
    // (0.82); blue gets the zero that is left. A mixed colour also needs a second value, the
    // random level.
    const Case cases[] = {
        {"exactly 0.6 seats the first figure; exactly 0.2 is white",
         0.6f,
         {0.2f},
         {},
         true,
         {1, 1, 1}},
        {"just above 0.6 seats the second; exactly 0.4 is black",
         0.6001f,
         {0.4f},
         {},
         false,
         {0, 0, 0}},
        {"0 and 1 are possible draws", 0.0f, {0.0f}, {}, true, {1, 1, 1}},
        {"mixed: picks 0,0,0 give red 0, green 1, blue random",
         1.0f,
         {0.41f, 0.37f},
         {0, 0, 0},
         false,
         {0, 1, 0.37f}},
        {"mixed: picks 1,1,0 give red 1, green random, blue 0",
         0.3f,
         {1.0f, 0.82f},
         {1, 1, 0},
         true,
         {1, 0.82f, 0}},
        {"mixed: picks 2,0,0 give red random, green 0, blue 1",
         0.7f,
         {0.5f, 0.25f},
         {2, 0, 0},
         false,
         {0.25f, 0, 1}},
    };
    for (const Case& c : cases) {
        Car t;
        t.Build();
        ScriptedRandom& r = t.g.Script();
        // The figure draw is queued before the colour values because showing the car uses it
        // first; swapped, 0.6 would be read as a colour draw.
        r.PushValue(c.figureDraw);
        for (float v : c.colourValues) r.PushValue(v);
        for (int i : c.channelPicks) r.PushInt(i);
        t.car->SetActive(true);
        EXPECT_EQ(t.figures[0]->activeSelf(), c.firstFigure) << c.name;
        EXPECT_EQ(t.figures[1]->activeSelf(), !c.firstFigure) << c.name;
        EXPECT_EQ(glm::vec3(t.handler->randColor), c.colour) << c.name;
        EXPECT_FLOAT_EQ(t.handler->randColor.a, 1.0f);
        EXPECT_EQ(t.body->mesh.color, t.handler->randColor) << "every node of the material";
        EXPECT_EQ(t.trim->mesh.color, t.handler->randColor);
    }
}

TEST(CustomerCar, MixedColoursAlwaysHaveOneZeroAndOneFullChannel) {
    Car t;
    t.Build();
    // Unscripted draws from a fixed seed give the same 200 colours on each run, so a failure can
    // be repeated.
    Random::Seed(99);
    for (int i = 0; i < 200; ++i) {
        t.handler->SetCarColor();
        const glm::vec4 c = t.handler->randColor;
        // A mixed colour holds both a zero and a one, so its three channels can't all be equal and
        // this skips no mixed result.
        if (c.r == c.g && c.g == c.b) continue;  // white or black
        int zeros = 0, ones = 0;
        for (int k = 0; k < 3; ++k) {
            zeros += c[k] == 0.0f;
            ones += c[k] == 1.0f;
        }
        // At least one rather than exactly one, since the random channel may itself come out as 0
        // or 1.
        EXPECT_GE(zeros, 1) << c.r << "," << c.g << "," << c.b;
        EXPECT_GE(ones, 1) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(CustomerCar, EveryShowingRunsTheWholeArrival) {
    Car t;
    t.Build();
    t.g.audio()->ClearCalls();
    ScriptedRandom& r = t.g.Script();
    // A draw of 0.1 seats the first figure and 0.9 the second; for the colour, 0.1 is within the
    // white range up to 0.2 and 0.3 within the black range up to 0.4.
    for (float v : {0.1f, 0.1f, 0.9f, 0.3f})
        r.PushValue(v);  // show 1: figure, white; show 2: figure, black
    t.car->SetActive(true);
    EXPECT_TRUE(t.figures[0]->activeSelf());
    EXPECT_EQ(glm::vec3(t.handler->randColor), glm::vec3(1));
    t.car->SetActive(false);
    t.car->SetActive(true);
    EXPECT_TRUE(t.figures[1]->activeSelf());
    EXPECT_EQ(glm::vec3(t.handler->randColor), glm::vec3(0));
    EXPECT_EQ(t.g.audio()->Count("play clip=car_arrive"), 2);
    EXPECT_TRUE(WheelSpin::spin);
}

TEST(CustomerCar, WheelsShareOneSpinFlagAndTurnPerPhysicsStep) {
    Car t;
    t.Build();
    t.car->SetActive(true);
    t.g.w().Step();
    // Rotations are saved per wheel, so one wheel turning can't hide another that stands still.
    const glm::quat a0 = t.wheels[0]->localRotation(), b0 = t.wheels[1]->localRotation();
    t.g.w().Step();
    EXPECT_NE(t.wheels[0]->localRotation(), a0);
    EXPECT_NE(t.wheels[1]->localRotation(), b0);

    t.g.audio()->ClearCalls();
    t.handler->StopTyreSpin();
    EXPECT_EQ(t.g.audio()->Count("play clip=car_brake"), 1);
    const glm::quat a1 = t.wheels[0]->localRotation(), b1 = t.wheels[1]->localRotation();
    t.g.w().Step(5);
    EXPECT_EQ(t.wheels[0]->localRotation(), a1) << "all wheels stop together";
    EXPECT_EQ(t.wheels[1]->localRotation(), b1);

    // 20 degrees about the local x axis per physics step, whatever the frame rate.
    t.handler->SetTyreSpin();
    // With the frame as long as the fixed step, the turn measured below is that of one physics
    // step.
    Time::fixedDeltaTime = 0.02f;
    t.g.w().Step(1, 0.02f);
    // The wheels have stood still since a1 was taken, so removing a1 leaves just the new turn,
    // expressed in the wheel's own axes.
    const glm::quat turned = glm::inverse(a1) * t.wheels[0]->localRotation();
    EXPECT_NEAR(glm::degrees(glm::angle(turned)), 20.0f, 1e-3f);
    // The absolute value accepts a turn either way round x; the direction is not checked.
    EXPECT_NEAR(std::abs(glm::axis(turned).x), 1.0f, 1e-4f);
}
