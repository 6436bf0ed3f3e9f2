/*
 * Maps layer names to bit indices in one process-wide table. Find only looks up, while FromName
 * and Mask may claim a free slot, so indices depend on the order of first use.
 */
#include "engine/core/Layers.h"

#include <array>

namespace {
std::array<std::string, 32>& names() {
    static std::array<std::string, 32> n = [] {
        std::array<std::string, 32> a;
        a[0] = "Default";
        a[1] = "TransparentFX";
        a[Layers::IgnoreRaycast] = "Ignore Raycast";
        a[4] = "Water";
        a[5] = "UI";
        return a;
    }();
    return n;
}
}  // namespace

namespace Layers {
int Find(std::string_view name) {
    auto& n = names();
    for (int i = 0; i < 32; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

int FromName(std::string_view name) {
    if (int i = Find(name); i >= 0) return i;
    auto& n = names();
    // Slots below 8 are never handed out: the first new name gets 8, the next 9.
    for (int i = 8; i < 32; ++i)
        if (n[i].empty()) {
            n[i] = std::string(name);
            return i;
        }
    return -1;
}

std::string Name(int layer) {
    return layer >= 0 && layer < 32 ? names()[layer] : std::string();
}

// Names that get no index add no bit. "Default" and "UI" give 1 | 32 = 33.
std::uint32_t Mask(std::initializer_list<std::string_view> list) {
    std::uint32_t m = 0;
    for (auto n : list)
        if (int i = FromName(n); i >= 0) m |= 1u << i;
    return m;
}
}  // namespace Layers
