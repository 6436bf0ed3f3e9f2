// AssetCache<T>: content assets parsed once per path and shared (animation clips, animator
// controllers, timelines). Safe to use from the loading thread and the main loop at once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/content/SceneLoader.h"

template <class T>
class AssetCache {
public:
    using Parser = std::function<std::shared_ptr<const T>(const nlohmann::json&, const std::string&,
                                                          std::string*)>;

    // The cached asset, or the file read and parsed now; null and a message on failure
    // (failures are not cached, so a fixed file loads on the next try).
    std::shared_ptr<const T> Load(const std::string& relative, std::string* error,
                                  const Parser& parse) {
        {
            std::lock_guard lock(mutex);
            if (auto it = items.find(relative); it != items.end()) return it->second;
        }
        auto doc = Content::ParseFile(relative, error);
        if (!doc) return nullptr;
        auto asset = parse(*doc, relative, error);
        if (!asset) return nullptr;
        std::lock_guard lock(mutex);
        items[relative] = asset;
        return asset;
    }

    void Clear() {
        std::lock_guard lock(mutex);
        items.clear();
    }

private:
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const T>, std::less<>> items;
};
