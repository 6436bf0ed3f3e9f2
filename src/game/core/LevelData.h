// LevelData: the level list, and the order-string notation a level's order is authored in.
//
// Order string: entries joined by ","; an entry is amount-dish-variant, e.g. "2-Don-1,1-Cof-3"
// (donut variant 1 twice, then coffee variant 3 once). The dish is a DishCode name, matched
// exactly, or a decimal code; any other dish text reads as Don. Amounts and variant ids are
// decimal integers written with digits only (a "-" cannot start a number: it is the field
// separator). Fields after the third are ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/DishCode.h"
#include "game/core/OrderMenu.h"
#include "game/core/Result.h"

// One parsed entry of an order string; exists only while an order string is converted.
struct OrderList {
    std::string orderString;            // the entry's own text
    DishCode dishCode = DishCode::Don;  // Don unless the dish field names or numbers another
    VarInfo vInfo;
};

struct Level {
    std::string name;                    // for authors; the game does not read it
    int levelID = 0;                     // the level number, 1 to N, each once
    int tutId = 0;                       // tutorial run in this level; 0 for none
    std::string OrderString;             // the authored order; the running game never reads it
    std::vector<OrderMenu> myOrderMenu;  // SetOrder(OrderString): what the game plays
};

struct LevelData {
    std::vector<Level> allLevels;  // in authored order; look levels up by id, never by position

    // The first level whose levelID is `levelID`; nullptr when there is none.
    const Level* FindLevel(int levelID) const;

    // Converts an order string into dish lines, one per dish in order of first occurrence.
    // Fails (no partial result) when an entry has fewer than three fields or a number that is
    // not a decimal integer. A dish code without a dish gets the elementName "None" (logged).
    static Result<std::vector<OrderMenu>> SetOrder(std::string_view order);

    // Steps 1 and 2 of SetOrder: one OrderList per ","-separated piece, or the first failure.
    static Result<std::vector<OrderList>> ParseOrderList(std::string_view order);

    // Digits only, within int range; nothing otherwise. Shared with the content checks.
    static std::optional<int> ParseDecimal(std::string_view text);
};
