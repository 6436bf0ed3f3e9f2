/*
 * Records animation calls for tests to compare, builds controllers and timelines from JSON text,
 * and manages a temporary content directory.
 */
#include "AnimProbe.h"

#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/TimelineAsset.h"
#include "engine/content/FieldsImpl.h"
#include "engine/core/Node.h"

// The names given here are the ones a clip event's "method" refers to.
void AnimProbe::Describe(Fields<AnimProbe>& f) {
    f.Method("Mark", &AnimProbe::Mark).Method("Ping", &AnimProbe::Ping);
}
CARHOP_REGISTER_COMPONENT(AnimProbe);

void AnimProbe::Mark(int v) {
    // Recorded before the node is hidden, so the hiding event itself still shows up in marks.
    marks.push_back(v);
    if (v == hideValue) node()->SetActive(false);
}

bool AnimProbe::AnimateProperty(std::string_view property, const float* values, int count) {
    props.push_back({std::string(property), std::vector<float>(values, values + count)});
    return claims;
}

const AnimProbe::Property* AnimProbe::Last(std::string_view name) const {
    // Searches from the newest call back. The returned pointer goes into props, so the next
    // AnimateProperty call may invalidate it.
    for (auto it = props.rbegin(); it != props.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

std::shared_ptr<const AnimatorController> ControllerFrom(const std::string& text,
                                                         const std::string& file) {
    std::string error;
    auto c = AnimatorController::Parse(nlohmann::json::parse(text), file, &error);
    // An ASSERT cannot be used in a function that returns a value, so the test is marked failed
    // and the null goes back to the caller.
    EXPECT_TRUE(c) << error;
    return c;
}

std::string ControllerError(const std::string& text, const std::string& file) {
    std::string error;
    // The text must be well-formed JSON: a syntax error throws from json::parse and never reaches
    // error.
    auto c = AnimatorController::Parse(nlohmann::json::parse(text), file, &error);
    return c ? std::string() : error;
}

std::shared_ptr<const TimelineAsset> TimelineFrom(const std::string& text,
                                                  const std::string& file) {
    std::string error;
    auto t = TimelineAsset::Parse(nlohmann::json::parse(text), file, &error);
    EXPECT_TRUE(t) << error;
    return t;
}

std::string TimelineError(const std::string& text, const std::string& file) {
    std::string error;
    auto t = TimelineAsset::Parse(nlohmann::json::parse(text), file, &error);
    return t ? std::string() : error;
}

TempContent::TempContent() {
    std::random_device rd;
    // Two random numbers make it unlikely that test processes running side by side share a
    // directory.
    dir = std::filesystem::temp_directory_path() /
          ("carhop-anim-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
}

TempContent::~TempContent() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(dir, ec);
}

std::string TempContent::Write(const std::string& name, const std::string& text) const {
    const auto path = dir / name;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the path is returned.
    std::ofstream(path) << text;
    return path.string();
}
