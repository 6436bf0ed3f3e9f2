/*
 * Converts dish codes and counter names to text and back, dishes through the EnumNames table and
 * counters through a local array.
 */
#include "game/core/DishCode.h"

namespace {
// Indexed by MachineName value in both directions, so the order must match the enum: entry 6 is
// PizzaCounter.
constexpr std::array<std::string_view, 7> kMachineNames = {
    "None",          "DonutCounter", "WrapCounter", "CoffeeCounter",
    "BakeryCounter", "Chiller",      "PizzaCounter"};
}  // namespace

// The dish names are the ones content reads (CARHOP_ENUM_NAMES in the header).
std::string ToString(DishCode code) {
    for (const auto& [name, value] : EnumNames<DishCode>::Get())
        if (value == code) return name;
    // Code 9, for example, gives "9", which ParseDishCode does not turn back.
    return std::to_string(static_cast<std::int32_t>(code));
}

std::string ToString(MachineName name) {
    const auto v = static_cast<std::int32_t>(name);
    // The range check precedes the unsigned cast, which would make -1 a huge index.
    if (v >= 0 && v < static_cast<std::int32_t>(kMachineNames.size())) {
        return std::string(kMachineNames[static_cast<std::size_t>(v)]);
    }
    return std::to_string(v);
}

std::optional<DishCode> ParseDishCode(std::string_view name) {
    for (const auto& [text, value] : EnumNames<DishCode>::Get())
        if (text == name) return value;
    return std::nullopt;
}

std::optional<MachineName> ParseMachineName(std::string_view name) {
    for (std::size_t i = 0; i < kMachineNames.size(); ++i) {
        if (kMachineNames[i] == name) return static_cast<MachineName>(i);
    }
    return std::nullopt;
}
