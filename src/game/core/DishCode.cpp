#include "game/core/DishCode.h"

namespace {
constexpr std::array<std::string_view, kDishCount> kDishNames = {"Don", "Wap", "Cof",
                                                                 "Bak", "Chl", "Piz"};
constexpr std::array<std::string_view, 7> kMachineNames = {
    "None",          "DonutCounter", "WrapCounter", "CoffeeCounter",
    "BakeryCounter", "Chiller",      "PizzaCounter"};
}  // namespace

std::string ToString(DishCode code) {
    const auto v = static_cast<std::int32_t>(code);
    if (v >= 0 && v < static_cast<std::int32_t>(kDishNames.size())) {
        return std::string(kDishNames[static_cast<std::size_t>(v)]);
    }
    return std::to_string(v);
}

std::string ToString(MachineName name) {
    const auto v = static_cast<std::int32_t>(name);
    if (v >= 0 && v < static_cast<std::int32_t>(kMachineNames.size())) {
        return std::string(kMachineNames[static_cast<std::size_t>(v)]);
    }
    return std::to_string(v);
}

std::optional<DishCode> ParseDishCode(std::string_view name) {
    for (std::size_t i = 0; i < kDishNames.size(); ++i) {
        if (kDishNames[i] == name) return static_cast<DishCode>(i);
    }
    return std::nullopt;
}

std::optional<MachineName> ParseMachineName(std::string_view name) {
    for (std::size_t i = 0; i < kMachineNames.size(); ++i) {
        if (kMachineNames[i] == name) return static_cast<MachineName>(i);
    }
    return std::nullopt;
}
