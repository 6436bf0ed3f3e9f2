/*
 * Reads order strings into dish lines and looks levels up by id. ParseOrder works in two passes:
 * the first splits and checks every entry, the second groups the entries by dish. SetOrder runs
 * the same parse and keeps only the lines, so both entry points accept and reject the same
 * strings.
 */
#include "game/core/LevelData.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>

#include "engine/content/FieldsImpl.h"

namespace {
// The pieces are views into text, so they must not outlive it. Separators side by side give an
// empty piece.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(sep, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}
}  // namespace

const Level* LevelData::FindLevel(int levelID) const {
    for (const Level& level : allLevels) {
        if (level.levelID == levelID) return &level;
    }
    return nullptr;
}

std::optional<int> LevelData::ParseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Needed because from_chars alone would accept a leading minus sign.
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits too large for an int, such as 2147483648, end here with an out-of-range error.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

Result<ParsedOrder> LevelData::ParseOrder(std::string_view order) {
    using R = Result<ParsedOrder>;
    ParsedOrder parsed;
    // An empty order still gives one empty piece, which fails below as entry 1 with one field.
    const std::vector<std::string_view> pieces = Split(order, ',');
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        OrderList entry;
        entry.orderString = std::string(pieces[i]);
        const std::vector<std::string_view> fields = Split(pieces[i], '-');
        if (fields.size() < 3) {
            return R::Failure(fmt::format(
                "entry {} \"{}\" has {} field{}; expected amount-dish-variant, e.g. 1-Don-1", i + 1,
                pieces[i], fields.size(), fields.size() == 1 ? "" : "s"));
        }
        const std::optional<int> amount = ParseDecimal(fields[0]);
        if (!amount) {
            return R::Failure(
                fmt::format("entry {} \"{}\": expected a decimal amount, found \"{}\"", i + 1,
                            pieces[i], fields[0]));
        }
        entry.vInfo.amount = *amount;
        entry.dishField = std::string(fields[1]);
        // The name is tried before the number. If neither fits, the entry keeps Don and dishNamed
        // stays false, so a caller can tell a fallback from a written Don.
        if (std::optional<DishCode> named = ParseDishCode(fields[1])) {
            entry.dishCode = *named;
            entry.dishNamed = true;
        } else if (std::optional<int> code = ParseDecimal(fields[1])) {
            // The number is not checked against the known dishes here; OrderMachine does that when
            // the line is named below.
            entry.dishCode = static_cast<DishCode>(*code);
            entry.dishNamed = true;
        }
        const std::optional<int> varID = ParseDecimal(fields[2]);
        if (!varID) {
            return R::Failure(
                fmt::format("entry {} \"{}\": expected a decimal variant id, found \"{}\"", i + 1,
                            pieces[i], fields[2]));
        }
        entry.vInfo.varID = *varID;
        parsed.entries.push_back(std::move(entry));
    }

    // Groups by dish in order of first occurrence: "2-Don-1,1-Cof-3,1-Don-2" gives a Don line with
    // variants 1 and 2, then a Cof line with variant 3.
    for (const OrderList& entry : parsed.entries) {
        OrderMenu* line = nullptr;
        for (OrderMenu& existing : parsed.lines) {
            if (existing.myCode == entry.dishCode) {
                line = &existing;
                break;
            }
        }
        if (line) {
            // Appended without merging, so a variant ordered twice stays as two items with their
            // own amounts.
            line->orderedVariants.push_back(entry.vInfo);
            continue;
        }
        OrderMenu fresh;
        fresh.myCode = entry.dishCode;
        fresh.orderedVariants.push_back(entry.vInfo);
        // Needs myCode set first, since OrderMachine derives the counter from it.
        fresh.elementName = ToString(fresh.OrderMachine());
        parsed.lines.push_back(std::move(fresh));
    }
    return R::Success(std::move(parsed));
}

Result<std::vector<OrderMenu>> LevelData::SetOrder(std::string_view order) {
    using R = Result<std::vector<OrderMenu>>;
    Result<ParsedOrder> parsed = ParseOrder(order);
    if (!parsed) return R::Failure(std::move(parsed.error));
    return R::Success(std::move(parsed.value->lines));
}

void Level::Describe(Fields<Level>& f) {
    // myOrderMenu is not bound here; it has to be filled from OrderString through SetOrder.
    f.Field("name", &Level::name, Required)
        .Field("levelID", &Level::levelID, Required)
        .Field("tutId", &Level::tutId, Required)
        .Field("OrderString", &Level::OrderString, Required);
}

void LevelData::Describe(Fields<LevelData>& f) {
    f.Field("levels", &LevelData::allLevels, Required);
}
