// GameProgress: the saved progress of the player and the dish lookups, as the game controller
// offers them. GameManager forwards its static progress operations here; keeping the logic in
// a plain class lets it be tested without a scene.
//
// Everything is read from and written to Prefs::Shared() at once (no caching), so two readers
// never disagree and a killed process loses nothing. Keys and defaults:
//   "Coins" 200, "HighestLevel" 1, "LastDishLevel" 1, "NextDishLevel" 2,
//   "PurchaseDish<DishCode>" built on first read.
//
// Purchase string: one element per variant, joined by ","; element k (from 1) is variant id k,
// "1" unlocked and anything else locked. A fresh donut string starts with "1" (its first
// variant is played from level 1), every other fresh string is all "0". A stored string is
// returned as stored even when the dish has since gained variants; missing elements then read
// as locked (IsVariantUnlocked, GetUnlockedVarIDs never look past the end).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/core/DishCode.h"
#include "game/core/DishData.h"
#include "game/core/GameContent.h"

class GameProgress {
public:
    // The current session's content (GameSession); nullptr when no session is open.
    // Needed for the level count and the dish tables.
    static const GameContent* Content();

    static constexpr int initialCoinsCount = 200;
    // Bounds of saved numbers: every read is clamped into them, so no arithmetic on a saved
    // value can overflow and no stored value can pick a level that is not there.
    static constexpr int maxCoins = 1'000'000'000;
    static constexpr int maxLevel = 1'000'000;

    // Raised by SetCoinsCount; the coin display clears it once it has shown the new value.
    // CoinCount::updateCount is meant to be this very flag:
    //     static inline bool& updateCount = GameProgress::coinsChanged;
    static inline bool coinsChanged = false;

    // Coins, 0 to maxCoins. Callers compute the new total themselves (read, add or subtract,
    // write).
    static int GetCoinsCount();
    static void SetCoinsCount(int newCount);

    // The level the play button starts, 1 to the number of levels (maxLevel without content),
    // whatever is stored. SetHighestLevel stores within the same bounds.
    static int GetHighestLevel();
    static void SetHighestLevel(int level);

    // Dish-unlock milestones: with -1 read (defaults 1 and 2); with any other value store it
    // and return 0. Reads are 1 to maxLevel, the next one always past the last one.
    static int LastDishLevel(int val);
    static int NextDishLevel(int val);

    // The dish's purchase string; the default is built and stored on the first read. Without
    // a table for the dish the single-element default is returned but not stored.
    static std::string GetPurhcaseString(DishCode curDCode);
    static void SetDishPurchaseData(std::string_view dishPurchaseString, DishCode cDC);

    // Variant ids whose element is exactly "1", ascending.
    static std::vector<int> GetUnlockedVarIDs(DishCode dCode);
    // Whether element varId of the purchase string is "1"; false for ids past its end.
    static bool IsVariantUnlocked(DishCode dCode, int varId);

    // `purchase` with variant varId marked "1", made exactly variantCount elements long
    // (missing elements padded with "0", extra ones dropped). An id outside 1..variantCount
    // marks nothing. The safe form of the popup's purchase write.
    static std::string WithVariantUnlocked(std::string_view purchase, int varId, int variantCount);

    // Dish lookups: the first table whose dCode matches; nullptr when there is none.
    static const DishData* GetDishData(DishCode myCode);
    static const std::vector<VData>* GetDishVariants(DishCode dCode);
    static const std::vector<IngData>* GetDishIngredients(DishCode dCode);

    // Key of a dish's purchase string, e.g. "PurchaseDishDon".
    static std::string PurchaseKey(DishCode code);
};
