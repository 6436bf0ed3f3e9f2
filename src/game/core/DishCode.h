// DishCode and MachineName: the names of the six dishes and of their counters.
//
// Both are 32-bit enumerations whose names are also saved and authored text: a DishCode name
// ends the per-dish purchase key ("PurchaseDishDon") and is the dish field of an order string;
// a MachineName name is a dish line's elementName and part of the tutorial-done key. Values
// outside the named ones can occur (an order string may carry any decimal code), so the text
// helpers never assume a valid value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/content/EnumNames.h"

enum class DishCode : std::int32_t { Don = 0, Wap = 1, Cof = 2, Bak = 3, Chl = 4, Piz = 5 };

enum class MachineName : std::int32_t {
    None = 0,
    DonutCounter = 1,
    WrapCounter = 2,
    CoffeeCounter = 3,
    BakeryCounter = 4,
    Chiller = 5,
    PizzaCounter = 6,
};

// A dish table's dCode is authored by name ("Don") or number.
CARHOP_ENUM_NAMES(DishCode, {{"Don", DishCode::Don},
                             {"Wap", DishCode::Wap},
                             {"Cof", DishCode::Cof},
                             {"Bak", DishCode::Bak},
                             {"Chl", DishCode::Chl},
                             {"Piz", DishCode::Piz}});

// Counters are authored by name ("DonutCounter") or number.
CARHOP_ENUM_NAMES(MachineName, {{"None", MachineName::None},
                                {"DonutCounter", MachineName::DonutCounter},
                                {"WrapCounter", MachineName::WrapCounter},
                                {"CoffeeCounter", MachineName::CoffeeCounter},
                                {"BakeryCounter", MachineName::BakeryCounter},
                                {"Chiller", MachineName::Chiller},
                                {"PizzaCounter", MachineName::PizzaCounter}});

inline constexpr int kDishCount = 6;

// Every dish in code order, for loops that visit the dishes as the popup and loader do.
inline constexpr std::array<DishCode, kDishCount> kAllDishCodes = {
    DishCode::Don, DishCode::Wap, DishCode::Cof, DishCode::Bak, DishCode::Chl, DishCode::Piz};

constexpr bool IsValidDishCode(DishCode code) {
    return static_cast<std::int32_t>(code) >= 0 && static_cast<std::int32_t>(code) < kDishCount;
}

// The enumeration name ("Don", "PizzaCounter"); a value without a name gives its decimal text.
std::string ToString(DishCode code);
std::string ToString(MachineName name);

// Exact, case-sensitive name match; nothing for any other text (numbers included).
std::optional<DishCode> ParseDishCode(std::string_view name);
std::optional<MachineName> ParseMachineName(std::string_view name);
