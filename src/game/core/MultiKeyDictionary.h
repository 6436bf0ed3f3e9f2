// MultiKeyDictionary<T1, T2, T3>: a map from T1 keys to inner maps from T2 keys to T3 values.
// It is the outer map itself, so every map operation works on it; indexing with a missing
// first key adds an empty inner map, while ContainsKey only looks.
#pragma once

#include <map>

template <typename T1, typename T2, typename T3>
class MultiKeyDictionary : public std::map<T1, std::map<T2, T3>> {
public:
    // True when key1 has an inner map holding key2; never adds anything.
    bool ContainsKey(const T1& key1, const T2& key2) const {
        const auto outer = this->find(key1);
        return outer != this->end() && outer->second.contains(key2);
    }
};
