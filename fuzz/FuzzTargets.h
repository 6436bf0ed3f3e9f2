// The fuzz targets: one input each, every rule that must hold for any input checked inside.
// libFuzzer runs them from fuzz/FuzzMain.cpp (scripts/fuzz); the normal test suite replays
// the inputs under tests/fixtures/fuzz/<target>/ through the same functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {
using TargetFn = void (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    std::string_view name;
    TargetFn run;
};

void OrderString(const std::uint8_t* data, std::size_t size);
// levels.json; the rest of the content is the shipped one.
void Levels(const std::uint8_t* data, std::size_t size);
// One dish table; the first byte picks which of the six files the rest replaces.
void Dishes(const std::uint8_t* data, std::size_t size);
// A scene file, with the shipped templates, controllers and timelines to refer to; every
// top-level node that builds is copied once.
void Scene(const std::uint8_t* data, std::size_t size);
// The first byte picks the kind: clip, controller, timeline or sounds table.
void Assets(const std::uint8_t* data, std::size_t size);
// The bytes of a preferences file, opened, read and written.
void PrefsFile(const std::uint8_t* data, std::size_t size);

inline constexpr Target kTargets[] = {
    {"order_string", &OrderString},
    {"levels", &Levels},
    {"dishes", &Dishes},
    {"scene", &Scene},
    {"assets", &Assets},
    {"prefs", &PrefsFile},
};

// The shipped content directory the targets read what they do not fuzz from.
void SetContentDir(const char* dir);
}  // namespace fuzz
