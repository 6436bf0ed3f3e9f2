// The names of every sound the game plays; entry i of the sounds table is value i.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/EnumNames.h"

// Ties the Sound values to their text by position: kNames[i] is the name of value i, so Drop_2,
// value 8, is the ninth name. A new sound needs its enumerator and its name at the same index and
// a larger array size; kCount follows, and SoundsData::Load then expects one more table entry.
// Name gives "?" for a value outside the array, negative ones included, and Parse matches exactly,
// case included.
struct SoundsNames {
    enum class Sound : std::int32_t {
        MainMenu,
        GamePlay,
        BtnClick,
        CarComming,
        CarBreak,
        CoffeePouring,
        DonutFunalDrop,
        Drop_1,
        Drop_2,
        Error,
        FoodDelivery,
        ItemClick,
        MenuItemSelect,
        PlayBtn,
        Reward,
        Unlock,
        WinSound,
    };
    static constexpr std::array<std::string_view, 17> kNames = {
        "MainMenu",       "GamePlay", "BtnClick", "CarComming", "CarBreak",     "CoffeePouring",
        "DonutFunalDrop", "Drop_1",   "Drop_2",   "Error",      "FoodDelivery", "ItemClick",
        "MenuItemSelect", "PlayBtn",  "Reward",   "Unlock",     "WinSound"};
    static constexpr int kCount = static_cast<int>(kNames.size());

    static std::string_view Name(Sound s) {
        const auto i = static_cast<std::size_t>(s);
        return i < kNames.size() ? kNames[i] : std::string_view("?");
    }
    static std::optional<Sound> Parse(std::string_view name) {
        for (std::size_t i = 0; i < kNames.size(); ++i)
            if (kNames[i] == name) return static_cast<Sound>(i);
        return std::nullopt;
    }
};

using Sound = SoundsNames::Sound;

// Built from kNames, so there is no second list to keep in step. Passing data() as a C string
// works because the views cover whole string literals, which end in a null character.
CARHOP_ENUM_NAMES(Sound, [] {
    std::vector<std::pair<const char*, Sound>> names;
    for (int i = 0; i < SoundsNames::kCount; ++i)
        names.push_back(
            {SoundsNames::kNames[static_cast<std::size_t>(i)].data(), static_cast<Sound>(i)});
    return names;
}());
