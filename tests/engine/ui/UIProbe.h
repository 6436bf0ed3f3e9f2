// A behaviour that authored UI events can call in tests; it records what it heard.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class UIProbe : public Behaviour {
public:
    static void Describe(Fields<UIProbe>& f);
    static inline std::vector<std::string> heard;  // every call, in order, across probes

    void Ping() { heard.push_back(node()->name + ".Ping"); }
    void SetFlag(bool on) {
        heard.push_back(node()->name + ".SetFlag(" + (on ? "true" : "false") + ")");
    }
    void Say(std::string s) { heard.push_back(node()->name + ".Say(" + s + ")"); }
};
