/*
 * Loads scenes from JSON text and checks the nodes, components and references that come out, or
 * the error message when the content is bad. Stall and Slot exist to be loaded: their Describe
 * functions bind JSON keys to members, and the registration makes Stall available as a component
 * type. One test follows a good scene through loading, event calls and copying, one runs a table
 * of bad scenes, and one builds nodes from a template file under a temporary content root. That
 * root is global, so the last test puts the old one back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/content/FieldsImpl.h"
#include "engine/content/SceneLoader.h"
#include "engine/testing/TestWorld.h"

namespace {
enum class Mood { Calm, Busy };
}
// These names are what a scene may write for a mood and what the error for a bad one lists. A new
// Mood therefore also changes the "Calm, Busy" and "(0, 1)" fragments expected in the bad-content
// table.
CARHOP_ENUM_NAMES(Mood, {{"Calm", Mood::Calm}, {"Busy", Mood::Busy}});

namespace {
// A record nested in Stall's slots. Only label is required, so { "label": "b" } loads with count 0
// while { "count": 1 } is refused.
struct Slot {
    std::string label;
    int count = 0;
    static void Describe(Fields<Slot>& f) {
        f.Field("label", &Slot::label, Required).Field("count", &Slot::count);
    }
};

// Has a field for each kind of value these tests load: numbers, flag, text, vectors, enum,
// references, a list of records, a template and event calls. Members without a "Required" mark
// keep the initial values given here when the scene leaves them out.
class Stall : public Behaviour {
public:
    float speed = 1.0f;
    int seats = 0;
    bool open = false;
    std::string title;
    glm::vec3 offset{0.0f};
    glm::vec4 tint{1.0f};
    Mood mood = Mood::Calm;
    Handle<Node> target;
    Handle<Stall> partner;
    std::vector<Slot> slots;
    Prefab spawn;
    EventList onRing;
    int rings = 0;
    // Stays -1 if Awake never ran; otherwise 1 if partner was already set at that moment and 0 if
    // it was not.
    int awakeSawPartner = -1;

    void Ring() { ++rings; }
    // The int parameter decides which arguments a scene may bind: 3 is accepted, while 2.5 and
    // 3000000000 are refused during loading.
    void RingBy(int n) { rings += n; }
    void Awake() override { awakeSawPartner = partner ? 1 : 0; }

    // The strings are the keys and method names that scene text must use. rings and
    // awakeSawPartner are left out on purpose of the tests: they record results and are not
    // content, so a scene naming them would get the unknown field error.
    static void Describe(Fields<Stall>& f) {
        f.Field("speed", &Stall::speed)
            .Field("seats", &Stall::seats, Required)
            .Field("open", &Stall::open)
            .Field("title", &Stall::title)
            .Field("offset", &Stall::offset)
            .Field("tint", &Stall::tint)
            .Field("mood", &Stall::mood)
            .Field("target", &Stall::target)
            .Field("partner", &Stall::partner)
            .Field("slots", &Stall::slots)
            .Field("spawn", &Stall::spawn)
            .Field("onRing", &Stall::onRing)
            .Method("Ring", &Stall::Ring)
            .Method("RingBy", &Stall::RingBy);
    }
};
}  // namespace
CARHOP_REGISTER_COMPONENT(Stall);

TEST(SceneFile, BuildsNodesComponentsAndResolvesReferences) {
    TestWorld w;
    // Shop refers to Sign, its own child, and to Other, which comes later in the text. Neither can
    // be looked up while Shop's component is being read in document order, so this input only
    // works if references are resolved after the nodes exist.
    ASSERT_TRUE(w.LoadSceneText(R"({
      "name": "Fixture",
      "nodes": [
        { "name": "Shop", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
          "tag": "Shop", "layer": "Counters", "mesh": { "shape": "cylinder", "color": "#ff0000" },
          "components": [ { "type": "Stall", "seats": 4, "speed": 2.5, "open": true,
                            "title": "Donuts", "offset": [0, 1, 0], "tint": [0, 1, 0],
                            "mood": "Busy", "target": "Sign", "partner": "/Other",
                            "slots": [ { "label": "a", "count": 2 }, { "label": "b" } ],
                            "spawn": { "name": "Crumb", "mesh": { "shape": "sphere" } },
                            "onRing": [ { "target": "/Other", "method": "RingBy", "arg": 3 } ] } ],
          "children": [ { "name": "Sign", "active": false } ] },
        { "name": "Other", "components": [ { "type": "Stall", "seats": 1 } ] }
      ] })"))
        << w.lastError;
    Node* shop = w.scene->Find("Shop");
    ASSERT_NE(shop, nullptr);
    auto* s = shop->GetComponent<Stall>();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->speed, 2.5f);
    EXPECT_EQ(s->seats, 4);
    EXPECT_TRUE(s->open);
    EXPECT_EQ(s->title, "Donuts");
    EXPECT_EQ(s->mood, Mood::Busy);
    // The scene gives only three numbers for the tint; the fourth, alpha, comes out as 1.
    EXPECT_EQ(s->tint, glm::vec4(0, 1, 0, 1));
    // A path without a leading slash starts at the node that holds the component, so "Sign" is
    // Shop's child.
    EXPECT_EQ(s->target.Get(), shop->Find("Sign"));
    // A leading slash starts at the scene root. The path names a node, but partner is a handle to
    // a Stall, so it ends up at the component on that node.
    EXPECT_EQ(s->partner.Get(), w.scene->Find("Other")->GetComponent<Stall>());
    EXPECT_EQ(s->awakeSawPartner, 1) << "references are resolved before anything wakes";
    ASSERT_EQ(s->slots.size(), 2u);
    EXPECT_EQ(s->slots[1].label, "b");
    EXPECT_EQ(shop->mesh.shape, MeshShape::Cylinder);
    EXPECT_EQ(shop->mesh.color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(shop->tag, "Shop");
    // "Counters" is a layer name, so only the lower bound of its number is checked, not an exact
    // value.
    EXPECT_GE(shop->layer, 8);
    EXPECT_FALSE(shop->Find("Sign")->activeSelf());

    // The bound call is RingBy with 3 on Other, so the partner's count goes from 0 to 3 and Shop's
    // own stays 0. That is why the Ring message sent to Shop next brings s->rings to exactly 1.
    s->onRing.Invoke();
    EXPECT_EQ(s->partner->rings, 3);
    EXPECT_EQ(shop->SendMessage("Ring"), 1);
    EXPECT_EQ(s->rings, 1);

    // The template was written inline in the scene and is built only now, as a child of the node
    // passed in.
    Node* crumb = Instantiate(s->spawn, shop);
    ASSERT_NE(crumb, nullptr);
    EXPECT_EQ(crumb->parent(), shop);
    EXPECT_EQ(crumb->mesh.shape, MeshShape::Sphere);

    Node* copy = Instantiate(shop, nullptr);
    ASSERT_NE(copy, nullptr);
    auto* cs = copy->GetComponent<Stall>();
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->seats, 4);
    // Adds 3 to the same Other node that the first Invoke reached, hence 6 below rather than 3 on
    // some copied partner.
    cs->onRing.Invoke();
    EXPECT_EQ(s->partner->rings, 6) << "the copy's calls carry the same checked argument";
    EXPECT_EQ(cs->target.Get(), copy->Find("Sign")) << "relative references point into the copy";
    EXPECT_EQ(cs->partner.Get(), s->partner.Get()) << "absolute references stay";
}

TEST(SceneFile, BadContentNamesFileAndPath) {
    struct Case {
        const char* name;
        const char* json;
        const char* expected;  // all of these fragments must be in the message
    };
    // Paths in the messages count array items from 0, so /nodes/0/components/0/seats is a field of
    // the first component of the first node. The Stall cases about other faults still supply
    // "seats", because leaving out a required field would be an error of its own and could hide
    // the one under test. For an inline template the path starts again at the template's root, as
    // in "at /mesh/shape".
    const Case cases[] = {
        {"not json", R"({ "nodes": [ )", "not valid JSON"},
        {"no nodes", R"({ "name": "X" })", "needs \"nodes\""},
        {"unknown scene key", R"({ "nodes": [], "extra": 1 })", "unknown scene key 'extra'"},
        {"node without name", R"({ "nodes": [ { "position": [0,0,0] } ] })",
         "at /nodes/0: a node needs \"name\""},
        {"unknown node key", R"({ "nodes": [ { "name": "A", "pos": [0,0,0] } ] })",
         "unknown node key 'pos'"},
        {"a key with a line break (found by the fuzzer: the message had two lines)",
         R"({ "nodes": [ { "name": "A", "com\nponents\u0001": [] } ] })",
         R"(unknown node key 'com\nponents\x01')"},
        {"bad position", R"({ "nodes": [ { "name": "A", "position": [0, "x", 0] } ] })",
         "at /nodes/0/position: expected an array of 3 numbers"},
        {"bad shape", R"({ "nodes": [ { "name": "A", "mesh": { "shape": "blob" } } ] })",
         "at /nodes/0/mesh/shape: expected a shape"},
        {"unknown component",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Nope" } ] } ] })",
         "unknown component type 'Nope'"},
        {"unknown field",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": 1, "sped": 2 } ] } ] })",
         "unknown field 'sped' of Stall"},
        {"missing field",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall" } ] } ] })",
         "missing field 'seats' of Stall"},
        {"mistyped field",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": "many" } ] } ] })",
         "at /nodes/0/components/0/seats: expected a whole number, found the string \"many\""},
        {"bad enum",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": 1, "mood": "Angry" } ] } ] })",
         "expected one of Calm, Busy or their numbers (0, 1), found the string \"Angry\""},
        // A number outside the enumeration used to load and leave a state nothing handles.
        {"enum number outside the names",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": 1, "mood": 42 } ] } ] })",
         "at /nodes/0/components/0/mood: expected one of Calm, Busy or their numbers (0, 1), found "
         "the number 42"},
        {"enum of another kind",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": 1, "mood": 1.5 } ] } ] })",
         "found the number 1.5"},
        // Nested records are named as written in code, not by the compiler's mangled name.
        {"unknown field of a nested record",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": 1, "slots": [ { "label": "x", "cuont": 1 } ] } ] } ] })",
         "at /nodes/0/components/0/slots/0: unknown field 'cuont' of Slot"},
        {"nested record of the wrong kind",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": 1, "slots": [ 3 ] } ] } ] })",
         "at /nodes/0/components/0/slots/0: expected an object (Slot), found the number 3"},
        {"dangling reference",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": 1, "target": "Nowhere" } ] } ] })",
         "at /nodes/0/components/0/target: no node at path 'Nowhere'"},
        {"reference without component",
         R"({ "nodes": [ { "name": "A", "children": [ { "name": "B" } ], "components": [ { "type": "Stall", "seats": 1, "partner": "B" } ] } ] })",
         "node 'B' has no Stall component"},
        {"nested struct",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": 1, "slots": [ { "count": 1 } ] } ] } ] })",
         "at /nodes/0/components/0/slots/0: missing field 'label'"},
        {"unknown method",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": 1, "onRing": [ { "method": "Explode" } ] } ] } ] })",
         "has the operation 'Explode'"},
        {"missing template",
         R"({ "nodes": [ { "name": "A", "template": "templates/none.json" } ] })",
         "templates/none.json: cannot be read"},
        // Numbers: no double holds 1e400 (the parser throws), no float 1e39, no int 3e9.
        {"number beyond a double", R"({ "nodes": [ { "name": "A", "position": [0, 1e400, 0] } ] })",
         "a number out of range"},
        {"number beyond a float",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": 1, "speed": 1e39 } ] } ] })",
         "at /nodes/0/components/0/speed: expected a number within"},
        {"uniform scale beyond a float", R"({ "nodes": [ { "name": "A", "scale": 1e39 } ] })",
         "at /nodes/0/scale: expected a number within"},
        {"position beyond a float",
         R"({ "nodes": [ { "name": "A", "position": [0, -1e39, 0] } ] })",
         "at /nodes/0/position/1: expected a number within"},
        {"whole number beyond an int",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": 3000000000 } ] } ] })",
         "at /nodes/0/components/0/seats: expected a whole number from -2147483648 to 2147483647"},
        {"float call argument for an int operation",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": 1, "onRing": [ { "method": "RingBy", "arg": 3e9 } ] } ] } ] })",
         "'RingBy' takes a whole number from -2147483648 to 2147483647"},
        {"fractional call argument for an int operation",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": 1, "onRing": [ { "method": "RingBy", "arg": 2.5 } ] } ] } ] })",
         "'RingBy' takes a whole number"},
        {"argument for an operation that takes none",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": 1, "onRing": [ { "method": "Ring", "arg": "x" } ] } ] } ] })",
         "'Ring' takes no argument"},
        {"whole call argument beyond an int",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": 1, "onRing": [ { "method": "RingBy", "arg": 3000000000 } ] } ] } ] })",
         "at /nodes/0/components/0/onRing/0/arg: expected a whole number from"},
        {"bad inline template",
         R"({ "nodes": [ { "name": "A", "components": [ { "type": "Stall", "seats": 1, "spawn": { "name": "Crumb", "mesh": { "shape": "blob" } } } ] } ] })",
         "at /nodes/0/components/0/spawn: the template cannot be built: bad.json: at /mesh/shape"},
    };
    for (const Case& c : cases) {
        // A fresh world for each case keeps the error text and scene list of one from reaching the
        // next.
        TestWorld w;
        // Compared with its own later value, so the check holds however many scenes a new world
        // starts with.
        const std::size_t scenesBefore = w.engine.Scenes().size();
        // The second argument stands in for a file name, which the message must repeat so that a
        // reader knows which file to open.
        EXPECT_EQ(w.LoadSceneText(c.json, "bad.json"), nullptr) << c.name;
        EXPECT_NE(w.lastError.find(c.expected), std::string::npos)
            << c.name << ": message was: " << w.lastError;
        EXPECT_NE(w.lastError.find("bad.json"), std::string::npos) << c.name << ": " << w.lastError;
        // Text from the scene can end up in the message. The key containing a line break tests
        // this: it has to appear as a backslash and an n, not as a real break.
        EXPECT_EQ(w.lastError.find('\n'), std::string::npos) << c.name << ": one line";
        EXPECT_EQ(w.engine.Scenes().size(), scenesBefore) << c.name << ": nothing is left behind";
    }
}

TEST(SceneFile, TemplatesFromFilesOverrideTheirRoot) {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/carhop-content-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string root = dir;
    // An ofstream creates files but not directories, so the folder has to exist before the
    // template is written.
    std::system(("mkdir -p " + root + "/templates").c_str());
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the scene is loaded.
    std::ofstream(root + "/templates/Cone.json")
        << R"({ "name": "Cone", "mesh": { "shape": "cone", "color": "#ffaa00" },
               "children": [ { "name": "Tip" } ],
               "components": [ { "type": "Stall", "seats": 2, "target": "Tip" } ] })";
    const std::string oldRoot = Content::Root();
    Content::SetRoot(root);
    {
        // The inner block ends the world before the content root is switched back and the
        // directory deleted.
        TestWorld w;
        // Both nodes use one template and override its name and position; Right also overrides its
        // active state. Whatever they don't mention, such as the mesh, comes from the file.
        ASSERT_TRUE(w.LoadSceneText(R"({ "nodes": [
            { "name": "Left", "template": "templates/Cone.json", "position": [-1, 0, 0] },
            { "name": "Right", "template": "templates/Cone.json", "position": [1, 0, 0], "active": false } ] })"))
            << w.lastError;
        // Found by the name in the scene, not by "Cone", the name inside the template.
        Node* left = w.scene->Find("Left");
        Node* right = w.scene->Find("Right");
        ASSERT_TRUE(left && right);
        EXPECT_EQ(left->mesh.shape, MeshShape::Cone);
        EXPECT_FALSE(right->activeSelf());
        // "Tip" is looked up within each instance, so two nodes from one template never point at
        // the same child.
        EXPECT_EQ(left->GetComponent<Stall>()->target.Get(), left->Find("Tip"));
        EXPECT_EQ(right->GetComponent<Stall>()->target.Get(), right->Find("Tip"));
    }
    Content::SetRoot(oldRoot);
    std::system(("rm -rf " + root).c_str());
}
