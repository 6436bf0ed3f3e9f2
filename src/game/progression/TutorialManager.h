// TutorialManager: the tutorial's shared state, handed over by the game controller when a
// level starts (which tutorial, whether one runs) and advanced by the dimming layer.
#pragma once

class TutorialManager {
public:
    static inline int tutId = 0;
    static inline bool canShowTut = false;
    static inline bool showNext = false;
};
