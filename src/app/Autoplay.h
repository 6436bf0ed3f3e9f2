// Autoplay: a bot that plays the game as a player would, through pointer events only. It
// reads game state to decide where to tap (which card, whether a button is ready), never to
// change it. Each round: press Play, wait for the camera to reach the order station, take the
// whole order card by card, then leave through the quit popup and check the main menu is back.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

class Node;
class OrderItemConfig;

class Autoplay {
public:
    // rounds: levels to start before the bot is done.
    explicit Autoplay(int rounds) : roundsWanted(rounds) {}
    // Called once per frame before the engine steps; queues at most one gesture.
    void Tick();
    bool Done() const { return done; }
    bool Failed() const { return failed; }
    int RoundsWanted() const { return roundsWanted; }
    int RoundsDone() const { return round; }
    std::string Summary() const;

    // Figures of the run, for tests.
    int ordersTaken = 0;
    int linesTaken = 0;
    int plusPresses = 0;
    int wrongPresses = 0;

private:
    enum class Step {
        WaitMenu,
        WaitOrderStation,
        TakeOrder,
        OpenQuit,
        Leave,
        WaitMenuBack,
        Finished
    };
    void Note(std::string line);
    void Fail(const std::string& why);
    bool Tap(const Node* n);
    bool DragToShow(const Node* target);
    OrderItemConfig* NextUntickedCard() const;
    void Enter(Step s);

    int roundsWanted;
    int round = 0;
    Step step = Step::WaitMenu;
    int frame = 0;
    int stepStartFrame = 0;
    int cooldown = 0;
    int lineCards = 0;
    int linePresses = 0;
    int pressesBefore = 0;  // totals when the current order began
    int wrongBefore = 0;
    int drags = 0;           // drags in a row without reaching the card
    int pendingAmount = -1;  // amount the last plus should have reached
    const void* pendingCard = nullptr;
    std::vector<glm::vec2> gesture;  // a drag in progress, one point per frame
    bool done = false;
    bool failed = false;
    std::vector<std::string> log;
};
