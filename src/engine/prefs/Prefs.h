// Prefs: the persistent key-value preference store (int, float and string values).
//
// A value stored as one type and read as another reads as the caller's default. Every Set is
// durable when it returns, so progress survives a killed process.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class Prefs {
public:
    virtual ~Prefs() = default;

    virtual int GetInt(std::string_view key, int defaultValue = 0) = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = "") = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    // The store the game reads; a memory store until the app installs the SQLite one.
    static Prefs& Shared();
    static std::unique_ptr<Prefs> SetShared(std::unique_ptr<Prefs> next);
};
