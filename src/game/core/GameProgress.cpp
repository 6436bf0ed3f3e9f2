/*
 * Turns saved preferences into bounded numbers and per-variant unlock flags, and looks up dish
 * tables in the current session. Numbers are clamped on writing and again on reading, because the
 * stored value need not have come from these setters. The level bound and the default purchase
 * strings depend on the session's content, so those calls give full results only while a session
 * is open. Purchase strings are split into elements to be queried and joined again when changed;
 * WithVariantUnlocked only computes the new string, and SetDishPurchaseData stores it.
 */
#include "game/core/GameProgress.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/core/GameSession.h"
#include "game/core/SharedPref.h"

namespace {
// Yields one element more than there are commas, so the result is never empty: "1,0" gives two,
// and an empty text gives one empty element.
std::vector<std::string> SplitElements(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(',', start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}
// A saved number brought into its range: the file may come from an edit, a bug of an older
// version or a damaged disk, and the level bar and the level choice do arithmetic on it.
int ReadClamped(const std::string& key, int defaultValue, int lo, int hi) {
    return std::clamp(Prefs::Shared().GetInt(key, defaultValue), lo, hi);
}

// The last level there is: the level count, or the general bound without content.
int LevelCap() {
    const GameContent* c = GameProgress::Content();
    // The check for an empty list keeps the bound at 1 or more; std::clamp needs that, since the
    // callers pass 1 as the lower bound.
    if (!c || c->gameData.allLevels.empty()) return GameProgress::maxLevel;
    return std::min(static_cast<int>(c->gameData.allLevels.size()), GameProgress::maxLevel);
}
}  // namespace

const GameContent* GameProgress::Content() {
    const GameSession* session = GameSession::Current();
    // Points into the session object itself, so the pointer must not be kept after the session
    // closes.
    return session ? &session->content : nullptr;
}

int GameProgress::GetCoinsCount() {
    return ReadClamped(SharedPref::Coins, initialCoinsCount, 0, maxCoins);
}

void GameProgress::SetCoinsCount(int newCount) {
    Prefs::Shared().SetInt(SharedPref::Coins, std::clamp(newCount, 0, maxCoins));
    // Raised on every write, even when the clamped total equals the old one.
    coinsChanged = true;
}

int GameProgress::GetHighestLevel() {
    return ReadClamped(SharedPref::HighestLevel, 1, 1, LevelCap());
}

void GameProgress::SetHighestLevel(int level) {
    if (!Content())
        Log::Error(
            fmt::format("SetHighestLevel({}) without content: stored without the level "
                        "count's bound",
                        level));
    // Without content, level 5000 is stored as it is; once a session with 60 levels is open,
    // GetHighestLevel reads it as 60.
    Prefs::Shared().SetInt(SharedPref::HighestLevel, std::clamp(level, 1, LevelCap()));
}

int GameProgress::LastDishLevel(int val) {
    // Only -1 asks for a read; other values below 1 are stored as 1.
    if (val == -1) return ReadClamped(SharedPref::LastDishLevel, 1, 1, maxLevel);
    Prefs::Shared().SetInt(SharedPref::LastDishLevel, std::clamp(val, 1, maxLevel));
    return 0;
}

int GameProgress::NextDishLevel(int val) {
    // Always past the last milestone, so the bar's span is at least one level.
    const int last = LastDishLevel(-1);
    // last is at most maxLevel, so the lower bound never passes the upper one. With a last
    // milestone of 5 and a stored 3, this reads 6.
    if (val == -1) return ReadClamped(SharedPref::NextDishLevel, 2, last + 1, maxLevel + 1);
    Prefs::Shared().SetInt(SharedPref::NextDishLevel, std::clamp(val, 1, maxLevel + 1));
    return 0;
}

std::string GameProgress::PurchaseKey(DishCode code) {
    return SharedPref::PurchaseDish + ToString(code);
}

std::string GameProgress::GetPurhcaseString(DishCode curDCode) {
    std::string stored = Prefs::Shared().GetString(PurchaseKey(curDCode), "");
    if (!stored.empty()) return stored;

    std::string built = curDCode == DishCode::Don ? "1" : "0";
    const DishData* dish = GetDishData(curDCode);
    if (!dish) {
        // Storing a guess would freeze a wrong length into the save; wait for the table.
        Log::Error(fmt::format("No dish table for {}; its purchase string is not stored yet",
                               ToString(curDCode)));
        return built;
    }
    // Starts at 1 because built already holds the first element: three donut variants give
    // "1,0,0".
    for (std::size_t i = 1; i < dish->myVarData.size(); ++i) built += ",0";
    SetDishPurchaseData(built, curDCode);
    return built;
}

void GameProgress::SetDishPurchaseData(std::string_view dishPurchaseString, DishCode cDC) {
    Prefs::Shared().SetString(PurchaseKey(cDC), dishPurchaseString);
}

std::vector<int> GameProgress::GetUnlockedVarIDs(DishCode dCode) {
    const std::vector<std::string> elements = SplitElements(GetPurhcaseString(dCode));
    std::vector<int> ids;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // Ids count from 1 and positions from 0, so "1,0,1" gives ids 1 and 3.
        if (elements[i] == "1") ids.push_back(static_cast<int>(i) + 1);
    }
    return ids;
}

bool GameProgress::IsVariantUnlocked(DishCode dCode, int varId) {
    // Must precede the subtraction below, which would overflow for the lowest int.
    if (varId < 1) return false;
    const std::vector<std::string> elements = SplitElements(GetPurhcaseString(dCode));
    const auto index = static_cast<std::size_t>(varId - 1);
    return index < elements.size() && elements[index] == "1";
}

std::string GameProgress::WithVariantUnlocked(std::string_view purchase, int varId,
                                              int variantCount) {
    std::vector<std::string> elements;
    // Splitting an empty string would give one empty element, which resize would keep instead of
    // padding with "0".
    if (!purchase.empty()) elements = SplitElements(purchase);
    const auto count = static_cast<std::size_t>(std::max(variantCount, 0));
    elements.resize(count, "0");
    // The range check keeps the index inside the resized list. For "1,0" with id 3 of 4 variants,
    // the elements become 1, 0, 1, 0.
    if (varId >= 1 && varId <= variantCount) elements[static_cast<std::size_t>(varId - 1)] = "1";
    std::string joined;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) joined += ',';
        joined += elements[i];
    }
    return joined;
}

const DishData* GameProgress::GetDishData(DishCode myCode) {
    const GameContent* content = Content();
    return content ? content->FindDish(myCode) : nullptr;
}

const std::vector<VData>* GameProgress::GetDishVariants(DishCode dCode) {
    const DishData* dish = GetDishData(dCode);
    return dish ? &dish->myVarData : nullptr;
}

const std::vector<IngData>* GameProgress::GetDishIngredients(DishCode dCode) {
    const DishData* dish = GetDishData(dCode);
    return dish ? &dish->myIng : nullptr;
}
