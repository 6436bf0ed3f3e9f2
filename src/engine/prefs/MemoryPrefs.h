// MemoryPrefs: a preference store that lives only as long as the object. The default shared
// store until the app installs the SQLite one, and the store tests hand to behaviours.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "engine/prefs/Prefs.h"

class MemoryPrefs final : public Prefs {
public:
    // One slot per key; the alternative held is the type it was last set as.
    using Value = std::variant<int, float, std::string>;

    int GetInt(std::string_view key, int defaultValue = 0) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    // Every key and its value, in key order (inspection in tests and tools).
    const std::map<std::string, Value, std::less<>>& Entries() const { return values; }

private:
    void Put(std::string_view key, Value value);
    template <typename T>
    T ReadNumber(std::string_view key, T defaultValue, std::string_view expected);

    std::map<std::string, Value, std::less<>> values;
    std::set<std::string, std::less<>> misread;  // keys already said to hold no number
};
