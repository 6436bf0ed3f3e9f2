// ValueEvent<T>: an event that carries a value (a toggle's state, an input field's text).
//
// Content authors it like an EventList ("onValueChanged": [{"target", "method", "arg"}]);
// an authored call without an "arg" receives the value, so a toggle can drive a method that
// takes a bool. Code adds listeners that take the value. Invoke runs the authored calls in
// order, then the listeners in the order they were added.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/EventList.h"

template <class T>
class ValueEvent {
public:
    EventList authored;

    void AddListener(std::function<void(T)> listener) { listeners.push_back(std::move(listener)); }
    // Drops the listeners added by code; authored calls stay.
    void RemoveAllListeners() {
        listeners.clear();
        authored.RemoveAllListeners();
    }
    std::size_t ListenerCount() const { return listeners.size() + authored.ListenerCount(); }

    void Invoke(const T& value) const {
        if (!authored.calls.empty() || authored.ListenerCount() > 0) {
            // A copy so the authored list keeps its own arguments for the next call.
            EventList withValue = authored;
            for (auto& c : withValue.calls)
                if (std::holds_alternative<std::monostate>(c.arg)) c.arg = MethodArg(value);
            withValue.Invoke();
        }
        if (listeners.empty()) return;
        auto copy = listeners;  // a listener may remove all of them
        for (auto& l : copy) l(value);
    }

private:
    std::vector<std::function<void(T)>> listeners;
};
