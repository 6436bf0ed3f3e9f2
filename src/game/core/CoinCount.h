// CoinCount: a UI text that shows the player's coins. Refreshes when the shared flag is up;
// the first coin text to run its frame after a change refreshes and lowers the flag.
#pragma once

#include "engine/core/Behaviour.h"
#include "game/core/GameProgress.h"

template <class T>
class Fields;

class CoinCount final : public Behaviour {
public:
    static inline bool& updateCount = GameProgress::coinsChanged;
    int count = 0;

    static void Describe(Fields<CoinCount>& f);
    void Awake() override;
    void Update() override;
};
