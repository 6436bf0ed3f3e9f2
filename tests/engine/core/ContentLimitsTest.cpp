// Content past the pipeline's limits is refused with the one-line message, never by a crash,
// a stack overflow or a fault that waits until the game first uses the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/TimelineAsset.h"
#include "engine/content/Content.h"
#include "engine/content/FieldsImpl.h"
#include "engine/content/Limits.h"
#include "engine/content/SceneLoader.h"
#include "engine/testing/TestWorld.h"

namespace {
// Component with one member for each path under test: a template reference, a list of events, and
// an int method that those events can call. The scene texts below reach it by the type name
// "Keeper".
class Keeper : public Behaviour {
public:
    Prefab spawn;
    EventList onUse;
    int total = 0;
    void Add(int n) { total += n; }
    // Ties the keys used in the JSON to the members: "spawn" and "onUse" are fields, "Add" is a
    // method an event may name. total is left out, so a test reads it straight from the component.
    static void Describe(Fields<Keeper>& f) {
        f.Field("spawn", &Keeper::spawn).Field("onUse", &Keeper::onUse).Method("Add", &Keeper::Add);
    }
};
}  // namespace
CARHOP_REGISTER_COMPONENT(Keeper);

namespace {
// A content root of its own for the test, the previous one back afterwards.
class LimitsTest : public ::testing::Test {
protected:
    // Two random numbers in the folder name keep test processes running side by side out of each
    // other's files.
    void SetUp() override {
        std::random_device rd;
        root = std::filesystem::temp_directory_path() /
               ("carhop-limits-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(root);
        // The old root has to be read before SetRoot replaces it, or TearDown would put the
        // temporary folder back.
        oldRoot = Content::Root();
        Content::SetRoot(root.string());
    }
    // The tests reuse relative names under different roots, so the timeline and controller caches
    // are emptied along with the root. Otherwise an asset from one test could answer for a file of
    // the same name in the next.
    void TearDown() override {
        Content::SetRoot(oldRoot);
        TimelineAsset::ClearCache();
        AnimatorController::ClearCache();
        // With an error_code, remove_all reports a failure instead of throwing, so a file that is
        // still held leaves a stray folder and not a failed test.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // The name is relative to the test's root and may hold folders, which are created on the way.
    // An existing file is replaced, which lets a loop rewrite one scene path, and binary mode
    // keeps the byte count exactly that of the text.
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary) << text;
    }
    // The message of a scene file that must not load.
    std::string SceneError(const std::string& file) {
        // A new world for each call, so both the scene count and lastError belong to this one
        // load.
        TestWorld w;
        const std::size_t before = w.engine.Scenes().size();
        // The returned text matches none of the expected messages, so a scene that loads by
        // mistake fails the caller's search and shows why.
        if (w.LoadSceneFile(file)) return "(it loaded)";
        EXPECT_EQ(w.engine.Scenes().size(), before) << "nothing is left behind";
        return w.lastError;
    }
    std::filesystem::path root;
    std::string oldRoot;
};

// Puts depth empty arrays inside one another within "nodes": Nested(2) gives {"name": "S",
// "nodes": [[[]]]}. The object and the "nodes" array add two more levels to the count.
std::string Nested(int depth) {
    return R"({"name": "S", "nodes": [)" + std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + "]}";
}

TEST_F(LimitsTest, DeepOrLargeFilesAreRefusedBeforeTheyBecomeDocuments) {
    // 65,000 levels in 130 KB used to overflow the stack in the copy of the document.
    Write("scenes/Deep.json", Nested(65000));
    EXPECT_NE(SceneError("scenes/Deep.json")
                  .find("scenes/Deep.json: arrays and objects nested "
                        "deeper than 128 levels"),
              std::string::npos)
        << SceneError("scenes/Deep.json");
    // The 200 arrays sit in the argument of an event, so the depth check has to cover parts of a
    // timeline that may hold free-form values. Together with the levels around them they come to
    // 205, past the 128 allowed.
    Write("timelines/Deep.timeline.json",
          R"({"events": [{"t": 0, "method": "M", "arg": )" + Nested(200) + "}]}");
    std::string error;
    EXPECT_EQ(TimelineAsset::Load("timelines/Deep.timeline.json", &error), nullptr);
    EXPECT_NE(error.find("nested deeper than 128"), std::string::npos) << error;
    // Brackets inside strings are text, not nesting.
    Write("scenes/Brackets.json",
          R"({"name": "S", "nodes": [{"name": ")" + std::string(500, '[') + R"(\"]"}]})");
    TestWorld w;
    EXPECT_TRUE(w.LoadSceneFile("scenes/Brackets.json")) << w.lastError;
    // In-memory documents get the same check.
    EXPECT_FALSE(w.LoadSceneText(Nested(5000)));
    EXPECT_NE(w.lastError.find("nested deeper than 128"), std::string::npos) << w.lastError;

    // Larger than the limit: refused by its size, before a byte is read.
    Write("scenes/Huge.json",
          R"({"name": "S", "nodes": []})" + std::string(ContentLimits::kMaxFileBytes, ' '));
    EXPECT_NE(SceneError("scenes/Huge.json").find("scenes/Huge.json: the file is larger than 8 MB"),
              std::string::npos);
}

TEST_F(LimitsTest, TemplatesThatMultiplyStopAtTheNodeLimit) {
    // 17 tiny templates, each using the next twice: 2^17 nodes if nothing stops it.
    for (int i = 0; i < 17; ++i) {
        const std::string next = "templates/T" + std::to_string(i + 1) + ".json";
        Write("templates/T" + std::to_string(i) + ".json",
              i == 16 ? R"({"name": "Leaf"})"
                      : R"({"name": "N", "children": [{"template": ")" + next +
                            R"("}, {"template": ")" + next + R"("}]})");
    }
    Write("scenes/Many.json", R"({"name": "S", "nodes": [{"template": "templates/T0.json"}]})");
    EXPECT_NE(SceneError("scenes/Many.json").find("more than 20000 nodes in one build"),
              std::string::npos)
        << SceneError("scenes/Many.json");
    // Ten levels (2,047 nodes) are fine.
    Write("scenes/Some.json", R"({"name": "S", "nodes": [{"template": "templates/T7.json"}]})");
    TestWorld w;
    EXPECT_TRUE(w.LoadSceneFile("scenes/Some.json")) << w.lastError;
}

TEST_F(LimitsTest, ACopyOfANodeBuiltFromATemplateIsWhole) {
    Write("templates/Cone.json", R"({"name": "Cone", "children": [{"name": "Tip"}]})");
    Write("scenes/S.json", R"({"name": "S", "nodes": [
        {"name": "Left", "template": "templates/Cone.json",
         "components": [{"type": "Keeper"}], "children": [{"name": "Flag"}]}]})");
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneFile("scenes/S.json")) << w.lastError;
    // The copy has to bring together what came from two places: the template's child, and the
    // child and component that the scene file adds on top.
    Node* copy = Instantiate(w.scene->Find("Left"), nullptr);
    ASSERT_NE(copy, nullptr);
    // The name given in the scene wins over the template's own "Cone", in the copy as in the
    // original.
    EXPECT_EQ(copy->name, "Left");
    EXPECT_NE(copy->Find("Tip"), nullptr) << "the template's child";
    EXPECT_NE(copy->Find("Flag"), nullptr) << "the node's own child";
    EXPECT_NE(copy->GetComponent<Keeper>(), nullptr) << "the node's own component";
    // And a copy of the copy.
    Node* again = Instantiate(copy, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->Find("Flag") && again->Find("Tip") && again->GetComponent<Keeper>());
}

TEST_F(LimitsTest, EveryFileAComponentNamesIsCheckedWhenTheSceneLoads) {
    Write("templates/Broken.json", R"({"name": "B", "components": [{"type": "Nope"}]})");
    // The template itself is well formed; the fault is one step further on, in a timeline that is
    // never written. Finding it means following references through the template.
    Write("templates/NeedsTimeline.json",
          R"({"name": "B", "components": [{"type": "Timeline", "asset": "timelines/None.json"}]})");
    Write("templates/Self.json",
          R"({"name": "Egg", "components": [{"type": "Keeper", "spawn": "templates/Self.json"}]})");
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38. The text therefore
    // parses, and the refusal comes from the field and names /duration.
    Write("timelines/Long.timeline.json", R"({"duration": 1e39})");
    Write("timelines/Day.timeline.json", R"({"duration": 86400})");
    // 1e400 is beyond even a double, about 1.8e308 at most, so the refusal comes from reading the
    // number and its message has no path to a field.
    Write("timelines/Huge.timeline.json", R"({"events": [{"t": 1e400, "method": "M"}]})");
    Write("anim/Fast.controller.json", R"({"states": [{"name": "A", "speed": 1e6}]})");
    // One row is one component's JSON, placed as the only component of node A, and a piece of text
    // the error must contain.
    struct Case {
        const char* what;
        std::string component;
        const char* says;
    };
    // The expected texts show how messages chain: first the place in the scene, then the file
    // named there, then the place inside that file. Each row has a single fault, so the message
    // can only be about that one.
    const Case cases[] = {
        {"a template with an unknown component",
         R"({"type": "Keeper", "spawn": "templates/Broken.json"})",
         "at /nodes/0/components/0/spawn: the template cannot be built: templates/Broken.json: at "
         "/components/0: unknown component type 'Nope'"},
        {"a template whose timeline is missing",
         R"({"type": "Keeper", "spawn": "templates/NeedsTimeline.json"})",
         "templates/NeedsTimeline.json: at /components/0/asset: timelines/None.json: cannot be "
         "read"},
        {"a missing timeline", R"({"type": "Timeline", "asset": "timelines/None.json"})",
         "at /nodes/0/components/0/asset: timelines/None.json: cannot be read"},
        {"a missing controller", R"({"type": "Animator", "controller": "anim/None.json"})",
         "at /nodes/0/components/0/controller: anim/None.json: cannot be read"},
        {"a timeline longer than a float",
         R"({"type": "Timeline", "asset": "timelines/Long.timeline.json"})",
         "timelines/Long.timeline.json: at /duration: expected a number within"},
        {"a timeline a day long", R"({"type": "Timeline", "asset": "timelines/Day.timeline.json"})",
         "at /duration: a duration cannot be longer than 3600 s"},
        {"a time beyond a double",
         R"({"type": "Timeline", "asset": "timelines/Huge.timeline.json"})",
         "timelines/Huge.timeline.json: a number out of range"},
        {"a state 10^6 times fast",
         R"({"type": "Animator", "controller": "anim/Fast.controller.json"})",
         "at /states/0/speed: a state's speed is 0 to 100"},
        {"an animator at a negative speed", R"({"type": "Animator", "speed": -1})",
         "at /nodes/0/components/0/speed: expected a number from 0"},
        {"a sound file that is not there", R"({"type": "AudioSource", "clip": "audio/none.wav"})",
         "at /nodes/0/components/0/clip: audio/none.wav: "},
        {"a sound file that is no sound",
         R"({"type": "AudioSource", "clip": "timelines/Day.timeline.json"})",
         "at /nodes/0/components/0/clip: timelines/Day.timeline.json: "},
    };
    for (const Case& c : cases) {
        Write("scenes/S.json",
              R"({"name": "S", "nodes": [{"name": "A", "components": [)" + c.component + "]}]}");
        const std::string error = SceneError("scenes/S.json");
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        // A chained message is built from several parts, and none of them may bring in a line
        // break.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line";
    }
    // A template that copies itself is checked once, not forever.
    Write("scenes/S.json", R"({"name": "S", "nodes": [{"name": "A", "components": [
        {"type": "Keeper", "spawn": "templates/Self.json"}]}]})");
    TestWorld w;
    EXPECT_TRUE(w.LoadSceneFile("scenes/S.json")) << w.lastError;
}

// 3e3 is written with an exponent, so it is read as a float although its value is whole, while -2
// is a plain integer. Both must reach Add(int) unchanged: 3000 - 2 = 2998.
TEST_F(LimitsTest, AWholeFloatArgumentReachesAnIntOperationAsThatNumber) {
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneText(R"({"name": "S", "nodes": [{"name": "A", "components": [
        {"type": "Keeper", "onUse": [{"method": "Add", "arg": 3e3}, {"method": "Add", "arg": -2}]}]}]})"))
        << w.lastError;
    auto* k = w.scene->Find("A")->GetComponent<Keeper>();
    k->onUse.Invoke();
    EXPECT_EQ(k->total, 2998);
}

// Converting a float to an integer type that cannot hold it is undefined in C++, so the range has
// to be checked before the cast. 3e9 is above the int maximum of 2,147,483,647 and gives 0, and
// 300 does not fit an unsigned char and gives 0, not the wrapped 44. A value in range loses its
// fraction: 7.9 becomes 7.
TEST(ArgAs, AFloatThatNoIntHoldsGivesZeroNotUndefinedBehaviour) {
    EXPECT_EQ(fieldio::ArgAs<int>(MethodArg{3e9f}), 0);
    EXPECT_EQ(fieldio::ArgAs<int>(MethodArg{-3e9f}), 0);
    EXPECT_EQ(fieldio::ArgAs<int>(MethodArg{std::numeric_limits<float>::infinity()}), 0);
    EXPECT_EQ(fieldio::ArgAs<int>(MethodArg{7.9f}), 7);
    EXPECT_EQ(fieldio::ArgAs<unsigned char>(MethodArg{300.0f}), 0);
}
}  // namespace
