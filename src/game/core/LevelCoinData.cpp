#include "game/core/LevelCoinData.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

void LevelCoinData::SetRemainCoins() {
    remainingCoins = TotalEarning - totalsubAmount;
    Log::Error(fmt::format("Remaining Coins are: {0} in level {1}", remainingCoins, lId));
}
