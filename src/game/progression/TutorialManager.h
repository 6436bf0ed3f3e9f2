// TutorialManager: the tutorial's shared state, handed over by the game controller when a
// level starts (which tutorial, whether one runs) and advanced by the dimming layer, plus the
// per-counter behaviour each counter carries on its own scene object.
//
// The tutorial overlay itself is not in the game yet: a counter's ShowTutorial and DisableTut
// are counted and logged so the kitchen's calls can be seen, and nothing is shown.
#pragma once

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class TutorialManager final : public Behaviour {
public:
    static inline int tutId = 0;
    static inline bool canShowTut = false;
    static inline bool showNext = false;
    static inline bool isTutRunning = false;
    static inline int tutPhaseIndex = 0;

    static void Describe(Fields<TutorialManager>& f);

    void ShowTutorial();
    void DisableTut();

    // How often the kitchen asked (read by tests and the bot).
    int showRequests = 0;
    int disableRequests = 0;
};
