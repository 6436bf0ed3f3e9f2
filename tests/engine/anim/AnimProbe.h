// A behaviour that records what animation events and tracks do to it, and helpers to make
// controllers, clips and timelines from JSON text in tests.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"

class AnimatorController;
class TimelineAsset;
template <class T>
class Fields;

class AnimProbe : public Behaviour {
public:
    static void Describe(Fields<AnimProbe>& f);

    struct Property {
        std::string name;
        std::vector<float> values;
    };
    std::vector<int> marks;       // Mark(int) calls in order
    int pings = 0;                // Ping() calls
    std::vector<Property> props;  // every AnimateProperty call
    bool claims = true;           // answers AnimateProperty with this
    int hideValue = -1;           // Mark of this value deactivates the node (as a popup does)

    void Mark(int v);
    void Ping() { ++pings; }
    bool AnimateProperty(std::string_view property, const float* values, int count) override;
    const Property* Last(std::string_view name) const;
};

// Parses controller JSON text as if read from `file`; fails the test on error.
std::shared_ptr<const AnimatorController> ControllerFrom(
    const std::string& text, const std::string& file = "test.controller.json");
// The error message of a controller that must not load ("" when it loads).
std::string ControllerError(const std::string& text,
                            const std::string& file = "bad.controller.json");
std::shared_ptr<const TimelineAsset> TimelineFrom(const std::string& text,
                                                  const std::string& file = "test.timeline.json");
std::string TimelineError(const std::string& text, const std::string& file = "bad.timeline.json");

// A fresh directory for content files written by a test (removed with the object).
struct TempContent {
    TempContent();
    ~TempContent();
    std::filesystem::path dir;
    // Writes the file and returns its absolute path (usable wherever a content path goes).
    std::string Write(const std::string& name, const std::string& text) const;
};
