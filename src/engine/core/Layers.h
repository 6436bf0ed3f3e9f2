// Render layers: 32 named bits. The built-in names come first; any other name a scene uses
// gets the next free index from 8 up, in the order first seen.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Layers {
constexpr int Default = 0;
constexpr int IgnoreRaycast = 2;
constexpr int UI = 5;
// What a plain ray cast sees: every layer but "Ignore Raycast".
constexpr std::uint32_t Raycastable = ~(1u << IgnoreRaycast);
// Index of a layer name, assigning one if new; -1 when all 32 are taken.
int FromName(std::string_view name);
// Index of a known name without assigning; -1 when unknown.
int Find(std::string_view name);
std::string Name(int layer);
std::uint32_t Mask(std::initializer_list<std::string_view> names);
}  // namespace Layers
