// How the bot's finger moves, for the bot and its popup player alike: a drag is a press and
// then a list of points played one per frame, the last one letting go, and every tap or drag
// is followed by a short pause, as a quick player's would be.
#pragma once

#include <algorithm>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/Input.h"

namespace BotFinger {
constexpr int kTapGap = 8;  // frames between taps

// Plays the next queued point of a drag or counts the pause down: true while this frame is
// spent so.
inline bool Step(std::vector<glm::vec2>& gesture, int& cooldown) {
    if (!gesture.empty()) {
        const glm::vec2 p = gesture.front();
        gesture.erase(gesture.begin());
        Input::InjectPointer(gesture.empty() ? PointerPhase::Up : PointerPhase::Move, p);
        if (gesture.empty()) cooldown = kTapGap;
        return true;
    }
    if (cooldown > 0) {
        --cooldown;
        return true;
    }
    return false;
}

// Presses at start and queues a straight drag of dy pixels (down when positive) over eight
// frames.
inline void StartVerticalDrag(std::vector<glm::vec2>& gesture, glm::vec2 start, float dy) {
    constexpr int kSteps = 8;
    gesture.clear();
    for (int i = 0; i <= kSteps; ++i) gesture.push_back(start + glm::vec2(0.0f, dy * i / kSteps));
    Input::InjectPointer(PointerPhase::Down, gesture.front());
    gesture.erase(gesture.begin());
}

// The drag (pixels, down when positive) that brings the window rect `item` inside the scroll
// view's window rect `view` with `margin` to spare, at most 0.6 of the view's height; 0 when it
// is inside already.
inline float ScrollDragToShow(const glm::vec4& item, const glm::vec4& view, float margin) {
    constexpr float kSlack = 1.0f;
    if (item.y + item.w > view.y + view.w + kSlack)
        return -std::min(view.w * 0.6f, item.y + item.w - (view.y + view.w) + margin);
    if (item.y < view.y - kSlack) return std::min(view.w * 0.6f, view.y - item.y + margin);
    return 0.0f;
}
}  // namespace BotFinger
