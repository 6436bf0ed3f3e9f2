/*
 * Keeps preferences in an in-memory map of typed values. The getters share Read, which falls back
 * to the caller's default, and the setters share Put, which inserts or overwrites.
 */
#include "engine/prefs/MemoryPrefs.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Log.h"

namespace {
// The stored type must match T exactly, with no conversion: after SetInt(key, 3), GetFloat(key,
// 1.0f) returns 1.0.
template <typename T, typename Map, typename D>
T Read(const Map& values, std::string_view key, D&& defaultValue) {
    auto it = values.find(key);
    if (it == values.end()) return T(defaultValue);
    const T* held = std::get_if<T>(&it->second);
    return held ? *held : T(defaultValue);
}
}  // namespace

int MemoryPrefs::GetInt(std::string_view key, int defaultValue) {
    return Read<int>(values, key, defaultValue);
}

float MemoryPrefs::GetFloat(std::string_view key, float defaultValue) {
    return Read<float>(values, key, defaultValue);
}

std::string MemoryPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Read<std::string>(values, key, defaultValue);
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
