// LevelCoinData: one row of the balancing sheet (content/balance.json, written by
// tools/balance.py). The running game never reads it; tests hold it against the content so
// that a price or order change that leaves the player short of coins is caught.
#pragma once

template <class T>
class Fields;

struct LevelCoinData {
    int lId = 0;             // level number
    int earnedCoins = 0;     // the level's bill in normal play (no reward videos)
    int dishUnlockCoin = 0;  // unlock prices of the variants due at this level
    int TotalEarning = 0;    // start coins plus every bill up to and including this level
    int totalsubAmount = 0;  // every unlock price up to and including this level
    int remainingCoins = 0;  // TotalEarning - totalsubAmount

    // Recomputes remainingCoins and logs it; a tool for balancing, not called in play.
    void SetRemainCoins();
    static void Describe(Fields<LevelCoinData>& f);
};
