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

template <class T>
class Fields;

// One entry of an order string, as it was read on the way to its dish line.
struct OrderList {
    std::string orderString;            // the entry's own text
    std::string dishField;              // the dish field as written
    bool dishNamed = false;             // the dish field was a DishCode name or a decimal code
    DishCode dishCode = DishCode::Don;  // Don unless the dish field names or numbers another
    VarInfo vInfo;
};

// An order string read once: the dish lines the game plays and the entries they came from.
struct ParsedOrder {
    std::vector<OrderMenu> lines;
    std::vector<OrderList> entries;
};

struct Level {
    std::string name;                    // for authors; the game does not read it
    int levelID = 0;                     // the level number, 1 to N, each once
    int tutId = 0;                       // tutorial run in this level; 0 for none
    std::string OrderString;             // the authored order; the running game never reads it
    std::vector<OrderMenu> myOrderMenu;  // SetOrder(OrderString): what the game plays
    static void Describe(Fields<Level>& f);
};

struct LevelData {
    std::vector<Level> allLevels;  // in authored order; look levels up by id, never by position
    static void Describe(Fields<LevelData>& f);  // levels.json: {"levels": [...]}

    // The first level whose levelID is `levelID`; nullptr when there is none.
    const Level* FindLevel(int levelID) const;

    // Converts an order string into dish lines, one per dish in order of first occurrence.
    // Fails (no partial result) when an entry has fewer than three fields or a number that is
    // not a decimal integer. A dish code without a dish gets the elementName "None" (logged).
    static Result<std::vector<OrderMenu>> SetOrder(std::string_view order);
    // The same single reading, keeping the entries for the content checks.
    static Result<ParsedOrder> ParseOrder(std::string_view order);

    // Digits only, within int range; nothing otherwise.
    static std::optional<int> ParseDecimal(std::string_view text);
};
