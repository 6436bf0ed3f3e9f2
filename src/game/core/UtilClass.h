// UtilClass: the in-place shuffle used by the card terminal's digits and a counter's slot
// items, and the fixed-speed step that carried pieces, drops and bank notes move by.
//
// Every shuffle draws from Random::Shared(), the game's one generator. The game seeds that
// generator once at start instead of giving the shuffle its own clock-seeded one, so a
// headless run replays exactly from its seed and tests can script the draws.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

#include <glm/glm.hpp>

#include "platform/Random.h"

class UtilClass {
public:
    // Fisher-Yates from the end: while n > 1, draw k in [0, n), decrease n, swap k and n.
    // Works on any container with size and [] (vector, array, deque, built-in array). Zero or
    // one element is left alone and draws nothing.
    template <typename List>
    static void Shuffle(List& list) {
        int n = static_cast<int>(std::size(list));
        while (n > 1) {
            const int k = Random::Shared().Int(n);
            --n;
            using std::swap;
            swap(list[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(n)]);
        }
    }

    // One step of at most maxStep from `from` towards `to`, landing on `to` when closer.
    static glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
        const glm::vec3 d = to - from;
        const float len = glm::length(d);
        if (len <= maxStep || len == 0.0f) return to;
        return from + d / len * maxStep;
    }
};
