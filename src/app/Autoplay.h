// Autoplay: a bot that plays the game as a player would, through pointer events only. It
// reads game state to decide where to tap (which card, whether a button is ready), never to
// change it. First it accepts the privacy policy on the loading screen. Each round: press
// Play, wait for the camera to reach the order station, take the whole order card by card,
// follow the kitchen through the order's dish lines (the counter the camera reaches, the
// portions started), then pay at the payment station once the kitchen opens it: by card (the
// bill's digits on the keys, then OK) or in cash (the change in notes; one time in five it
// first gives a note too many and takes it back), and after the win check the main menu is
// back. A scene without a kitchen is left through the quit popup after the order.
// Whatever the services put up on the way is met as a player would: the consent form is
// accepted, interstitials are closed once their close button shows, rewarded videos are
// watched to the end, the review dialog gets five stars and the rate popup a "No thanks"; the
// summary says what was seen.
//
// At each counter the bot cooks every portion by taps, holds and drags computed from the
// objects' screen positions, and now and then (one step in ten, from the seed) makes a
// player's mistake first: a wrong coffee button, a bottle out of order, an item dropped beside
// the dish. Tests may set finishPortion to finish each started portion instead.
#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/UnlockPlayer.h"
#include "platform/Random.h"

class DishMachineConfig;
class GameManager;
class Node;
class OrderItemConfig;

class Autoplay {
public:
    // rounds: levels to start before the bot is done.
    // seed: the bot's own choices (when to over-give a note, when to make a cook's mistake),
    // apart from the game's draws.
    explicit Autoplay(int rounds, std::uint64_t seed = 1)
        : roundsWanted(rounds), rng(static_cast<std::mt19937::result_type>(seed)), choices(seed) {}
    // Called once per frame before the engine steps; queues at most one gesture.
    void Tick();
    bool Done() const { return done; }
    bool Failed() const { return failed; }
    int RoundsWanted() const { return roundsWanted; }
    int RoundsDone() const { return round; }
    std::string Summary() const;

    // Figures of the run, for tests.
    bool privacyAccepted = false;
    bool consentAccepted = false;
    bool bannerSeen = false;
    bool controlsLifted = false;
    int interstitialsClosed = 0, rewardedWatched = 0, appOpensClosed = 0, reviewsAnswered = 0,
        ratePopupsClosed = 0;
    // The level each interstitial came after (the one last started), and those that came up
    // while a level ran (the quit popup, a dish shift).
    std::vector<int> interstitialLevels;
    int interstitialsInLevel = 0;
    int ordersTaken = 0;
    int linesTaken = 0;
    int plusPresses = 0;
    int wrongPresses = 0;
    int kitchenLines = 0;  // dish lines whose counter the camera reached
    int countersReached = 0;
    int portionsSeen = 0;  // portions started at the counters
    int billsLogged = 0;
    int portionsArrived = 0;          // dishes the bot saw set down at the collection counter
    int portionsCooked = 0;           // portions the bot finished by its own steps
    int cookSteps = 0;                // gestures made at the counters
    int mistakes = 0;                 // deliberate wrong steps it recovered from
    int tutorialTaps = 0;             // taps on the tutorial overlay
    std::vector<int> tutorialsShown;  // the tutorials played through, by level won

    // One frame of cooking at a counter the camera already shows, outside a level's walk:
    // plays a queued gesture on, or plans the next one.
    void TickCounter(DishMachineConfig& d);

    // Test-only: finishes the counter's current portion. Never set by the game or its options.
    std::function<void(DishMachineConfig&)> finishPortion;
    int levelsWon = 0;
    int cardPayments = 0;
    int cashPayments = 0;
    int notesTakenBack = 0;
    int billsPaid = 0;  // the bills of the levels won, added up
    // One line per level won: level, dish lines, portions, bill, card or cash, coins after.
    std::vector<std::string> levelLines;

private:
    enum class Step {
        WaitMenu,
        WaitOrderStation,
        TakeOrder,
        FollowKitchen,
        WaitPayment,
        PayByCard,
        PayInCash,
        WaitWin,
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
    // Meets what the services show; true while it holds the screen (nothing else to tap).
    bool MeetServices();
    void FollowKitchen();
    void EndKitchenLine();
    void PayCard();
    void PayCash();
    // One cooking gesture at the counter, or none while the counter is busy.
    void Cook(DishMachineConfig& d);
    bool TapWorld(const Node* n);
    bool TouchPoint(const Node* n, glm::vec2& out) const;
    bool HoldOn(const Node* n, int frames);
    bool DragTo(const Node* from, const std::vector<glm::vec3>& worldPath, int holdFrames);
    bool Mistake();
    bool FollowTutorial(DishMachineConfig& d);
    // Notes every dish newly set down at the collection counter.
    void WatchCollection();
    std::size_t dishesOnCounter = 0;

    int roundsWanted;
    std::mt19937 rng;
    int lineSteps = 0;
    int linePortionsDone = 0;
    int lastCookedSeen = 0;
    int busyUntil = 0;
    long progressSig = -1;
    int round = 0;
    Step step = Step::WaitMenu;
    int frame = 0;
    const GameManager* seenGameManager = nullptr;  // the game scene's, when first seen
    int gameSceneFrame = 0;
    int stepStartFrame = 0;
    int cooldown = 0;
    int cardUpSince = -1;
    bool watchingRewarded = false;  // frame a full-screen ad card came up, -1: none up
    int lineCards = 0;
    int linePresses = 0;
    int pressesBefore = 0;  // totals when the current order began
    int wrongBefore = 0;
    int drags = 0;           // drags in a row without reaching the card
    int pendingAmount = -1;  // amount the last plus should have reached
    const void* pendingCard = nullptr;
    std::vector<glm::vec2> gesture;  // a drag in progress, one point per frame
    // The dish line being followed in the kitchen: its number (0 before the first), counter,
    // when the camera settled there (-1 not yet) and portions already finished by the hook.
    int kitchenLine = 0;
    const DishMachineConfig* lineCounter = nullptr;
    int lineStartFrame = 0;
    int lineReachedFrame = -1;
    int lineFinished = 0;
    int closedBefore = 0;
    SeededRandom choices;
    std::string typed;      // card digits typed so far
    bool overGive = false;  // this cash payment gives a note too many first
    int overGiven = 0;      // the worth of that note while it is out, 0 when none
    bool overGaveOnce = false;
    int roundLines = 0, roundPortions = 0, roundBill = 0;
    int tutAsksAtLine = 0;       // the counter's tutorial requests when its line began
    std::vector<int> roundTuts;  // the tutorials seen this level, in order
    bool roundByCard = false;
    bool done = false;
    bool failed = false;
    std::vector<std::string> log;
    // A won level's popup belongs to the unlock player until it continues or replays.
    UnlockPlayer unlocks;
    bool inWinPopup = false;
    std::string popupActions;  // what the last popup visit did, for the level's line
    bool WinPopupTick();

public:
    // Figures of the popups, for tests: levels won, replays, recipes bought.
    int Replays() const { return unlocks.replays; }
    int Purchases() const { return unlocks.purchases; }
    int CoinsSpent() const { return unlocks.coinsSpent; }
};
