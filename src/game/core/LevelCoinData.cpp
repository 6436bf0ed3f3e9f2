/*
 * Derives a balancing row's remaining coins from its two totals and binds its fields to their
 * names, each one required.
 */
#include "game/core/LevelCoinData.h"

#include <fmt/format.h>

#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"

void LevelCoinData::SetRemainCoins() {
    // Both totals must be set beforehand. An earning of 500 and a subtracted 320 leave 180; a
    // negative result is kept.
    remainingCoins = TotalEarning - totalsubAmount;
    Log::Error(fmt::format("Remaining Coins are: {0} in level {1}", remainingCoins, lId));
}

void LevelCoinData::Describe(Fields<LevelCoinData>& f) {
    f.Field("lId", &LevelCoinData::lId, Required)
        .Field("earnedCoins", &LevelCoinData::earnedCoins, Required)
        .Field("dishUnlockCoin", &LevelCoinData::dishUnlockCoin, Required)
        .Field("TotalEarning", &LevelCoinData::TotalEarning, Required)
        .Field("totalsubAmount", &LevelCoinData::totalsubAmount, Required)
        .Field("remainingCoins", &LevelCoinData::remainingCoins, Required);
}
