// AnimEvent: a named operation called when playback passes a moment of a clip or timeline,
// and the rule that decides which events a stretch of playback passed.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Registry.h"

struct AnimEvent {
    float time = 0.0f;
    std::string method;
    MethodArg arg;
    std::string path;  // timelines only: the node whose behaviours are called ("" = the holder)
};

// Calls fire(index) for every event (sorted by time) that playback passed when it moved from
// `from` to `to` (seconds since the state or timeline started, not wrapped). `from` itself
// counts only with includeFrom (the very first evaluation). A non-looping clip stops at
// `length`; a looping one passes each event once per loop, also when one step jumps over
// several loops. fire returns false to stop (the player changed under it).
template <class F>
bool ForEachPassedEvent(const std::vector<AnimEvent>& events, double from, double to,
                        bool includeFrom, bool loop, float length, F&& fire) {
    if (events.empty() || to < from) return true;
    auto fireRange = [&](double lo, double hi, bool loInclusive) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            const double t = events[i].time;
            if (t > hi) break;
            if (t < lo || (t == lo && !loInclusive)) continue;
            if (!fire(i)) return false;
        }
        return true;
    };
    if (!loop || length <= 0.0f) {
        const double hi = std::min<double>(to, length);
        if (from > hi || (from == hi && !includeFrom)) return true;
        return fireRange(from, hi, includeFrom);
    }
    const double len = length;
    const double firstLoop = std::floor(from / len);
    double lastLoop = std::floor(to / len);
    // A step covering thousands of loops is a hitch, not something worth replaying in full.
    if (lastLoop - firstLoop > 64) lastLoop = firstLoop + 64;
    for (double k = firstLoop; k <= lastLoop; k += 1.0) {
        const bool first = k == firstLoop;
        const bool last = k == lastLoop;
        const double lo = first ? from - k * len : 0.0;
        const double hi = last ? std::min(to - k * len, len) : len;
        if (!fireRange(lo, hi, first ? includeFrom : true)) return false;
    }
    return true;
}
