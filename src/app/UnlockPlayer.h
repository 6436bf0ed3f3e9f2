// UnlockPlayer: the autoplay bot's hands on the level-complete popup, through pointer events
// only. After a win it unlocks what the popup requires with coins; when coins are short it
// watches the not-enough popup's videos if one is ready and otherwise replays the level; when
// coins allow it also buys one further recipe, keeping enough for the next one that will be
// required; then it presses continue. It reads the popups to decide where to tap, never to
// change them.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

class Node;
class UnlockDishBarConfig;
class WinPopupHandler;

class UnlockPlayer {
public:
    enum class Outcome { Busy, Continued, Replayed, Stuck };

    // Starts work on a popup that has just opened.
    void Begin();
    // Once per frame while the popup (or one of its small popups) is up; queues at most one
    // gesture.
    Outcome Tick();

    // What this popup's visit did, for the campaign line: "Don#2 coins 40", "replay".
    std::vector<std::string> actions;
    int coinsSpent = 0;
    int replays = 0;  // over the whole run
    int purchases = 0;

private:
    bool Tap(const Node* n);
    // Drags the variant list until `bar` is inside it; true while a drag is still needed.
    bool ScrollToShow(const Node* bar);
    bool BuyFurther();
    bool CoinsVideo(WinPopupHandler& wp);

    int cooldown = 0;
    int frames = 0;
    bool furtherDone = false;
    bool videoDone = false;
    int videoWait = 0;  // frames the offered video has been waited for
    int wantDish = -1;  // the dish the bot switched to for a further purchase
    int wantVar = -1;
    std::vector<glm::vec2> gesture;
};
