#include "engine/prefs/MemoryPrefs.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsText.h"

int MemoryPrefs::GetInt(std::string_view key, int defaultValue) {
    return ReadNumber<int>(key, defaultValue, "a whole number");
}

float MemoryPrefs::GetFloat(std::string_view key, float defaultValue) {
    return ReadNumber<float>(key, defaultValue, "a number");
}

std::string MemoryPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    auto it = values.find(key);
    if (it == values.end()) return std::string(defaultValue);
    const std::string* held = std::get_if<std::string>(&it->second);
    return held ? *held : std::string(defaultValue);
}

// A number the player (or a tool) stored as text, "7" for HighestLevel, is still that number;
// any other text gives the default, said once per key so a save read every frame stays quiet.
template <typename T>
T MemoryPrefs::ReadNumber(std::string_view key, T defaultValue, std::string_view expected) {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    if (const T* held = std::get_if<T>(&it->second)) return *held;
    if (const std::string* text = std::get_if<std::string>(&it->second)) {
        if (std::optional<T> number = PrefsText::ParseNumber<T>(*text)) return *number;
        if (misread.insert(std::string(key)).second)
            Log::Warning(fmt::format("Prefs: \"{}\" holds {}, not {}; using {}", key,
                                     PrefsText::Quoted(*text), expected, defaultValue));
    }
    return defaultValue;
}

void MemoryPrefs::SetInt(std::string_view key, int value) {
    Put(key, value);
}

void MemoryPrefs::SetFloat(std::string_view key, float value) {
    // The SQLite store cannot keep NaN, and a NaN volume or timer read back next launch would
    // poison everything it touches; both stores refuse it the same way.
    if (std::isnan(value)) {
        Log::Error(fmt::format("Prefs: refused to store NaN under key \"{}\"", key));
        // Returning before Put leaves any earlier value under the key intact; infinities pass the
        // check.
        return;
    }
    Put(key, value);
}

void MemoryPrefs::SetString(std::string_view key, std::string_view value) {
    Put(key, std::string(value));
}

bool MemoryPrefs::HasKey(std::string_view key) {
    return values.find(key) != values.end();
}

void MemoryPrefs::DeleteKey(std::string_view key) {
    auto it = values.find(key);
    if (it != values.end()) values.erase(it);
}

void MemoryPrefs::DeleteAll() {
    values.clear();
    misread.clear();
}

// Overwriting may also change the type held under a key. Lookup works on the view, so a key string
// is built only for a new entry.
void MemoryPrefs::Put(std::string_view key, Value value) {
    auto it = values.find(key);
    if (it == values.end()) {
        values.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
}
