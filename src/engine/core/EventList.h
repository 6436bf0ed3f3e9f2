// EventList: an authored list of calls ("target" node path + "method" + optional "arg")
// plus listeners added at run time. Invoke runs the authored calls in order, then the
// listeners in the order they were added.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

class EventList {
public:
    struct Call {
        Handle<Node> target;
        std::string component;  // optional type name to pick one behaviour
        std::string method;
        MethodArg arg;
    };

    void AddListener(std::function<void()> listener) { listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners.clear(); }
    std::size_t ListenerCount() const { return listeners.size(); }
    void Invoke() const;

    std::vector<Call> calls;  // authored

private:
    std::vector<std::function<void()>> listeners;
};
