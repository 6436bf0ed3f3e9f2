// Pointer events on the UI: buttons, toggles, event triggers, scroll views and input fields
// driven by injected presses and releases.
#include <gtest/gtest.h>

#include "../ui/UIProbe.h"
#include "../ui/UITestSupport.h"
#include "InputTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace uitest;
using namespace inputtest;

namespace {

// The middle of the 540x960 window, in pixels, where the elements under test sit.
const glm::vec2 kCentre{270, 480};
// Still inside the window but off the elements, for presses and releases that must miss.
const glm::vec2 kCorner{10, 10};

// Members are initialised in this order, so the world has to come first and the canvas before the
// button. The listener added in the constructor captures this, so a fixture must not be copied or
// moved.
struct ButtonFixture {
    TestWorld w;
    Node* listener = w.CreateNode("Listener");
    Node* canvas = AddCanvas(w);
    Node* buttonNode = AddElement(w, canvas, "Play", {.size = {300, 200}});
    Button* button = buttonNode->AddComponent<Button>();
    std::vector<std::string> clicks;

    ButtonFixture() {
        listener->AddComponent<UIProbe>();
        // heard is static and shared by the tests that use UIProbe, so entries from an earlier one
        // have to be dropped.
        UIProbe::heard.clear();
        // Fills in by hand what a scene file would supply: a call by method name on a target node.
        // It is kept apart from listeners added in code, which lets the tests tell the two apart.
        EventList::Call call;
        call.target = listener;
        call.method = "Ping";
        button->onClick.calls.push_back(call);
        // Writes to both lists: clicks holds only what code listeners report, while heard also
        // shows their order relative to Ping.
        button->onClick.AddListener([this] {
            clicks.push_back("added");
            UIProbe::heard.push_back("added");
        });
    }
};

TEST(PointerOnButton, PressAndReleaseOnItClicksAuthoredCallsThenListeners) {
    ButtonFixture f;
    Input::InjectPointer(PointerPhase::Down, kCentre);
    f.w.Step();
    EXPECT_TRUE(f.button->IsPressed());
    EXPECT_EQ(Input::PressedNode(), f.buttonNode);
    EXPECT_TRUE(Input::IsPointerOverUI());
    EXPECT_TRUE(f.clicks.empty()) << "a press alone is no click";
    EXPECT_EQ(Draws(f.w, 540, 960)[0].color, f.button->pressedColor) << "pressed tint";

    // At two units a pixel the 300x200 button covers x 195 to 345 and y 430 to 530, so (310, 510)
    // is inside.
    Input::InjectPointer(PointerPhase::Move, kCentre + glm::vec2(40, 30));  // still on it
    Input::InjectPointer(PointerPhase::Up, kCentre + glm::vec2(40, 30));
    f.w.Step();
    EXPECT_EQ(UIProbe::heard, (std::vector<std::string>{"Listener.Ping", "added"}));
    EXPECT_FALSE(f.button->IsPressed());
    EXPECT_EQ(Input::PressedNode(), nullptr);
    EXPECT_EQ(Draws(f.w, 540, 960)[0].color, f.button->normalColor);
}

TEST(PointerOnButton, NoClickWhenReleasedElsewhereOrNotInteractable) {
    ButtonFixture f;
    // All three phases are queued and handled within one step, in the order they were injected.
    Input::InjectPointer(PointerPhase::Down, kCentre);
    Input::InjectPointer(PointerPhase::Move, kCorner);
    Input::InjectPointer(PointerPhase::Up, kCorner);
    f.w.Step();
    EXPECT_TRUE(f.clicks.empty()) << "released off the button";
    EXPECT_FALSE(f.button->IsPressed()) << "the release still reached the button";

    // Pressed elsewhere and released on the button: no click either.
    Input::InjectPointer(PointerPhase::Down, kCorner);
    Input::InjectPointer(PointerPhase::Up, kCentre);
    f.w.Step();
    EXPECT_TRUE(f.clicks.empty());

    f.button->interactable = false;
    Tap(f.w, kCentre);
    EXPECT_TRUE(f.clicks.empty());
    EXPECT_FALSE(f.button->IsPressed());

    f.button->interactable = true;
    f.buttonNode->SetActive(false);
    Tap(f.w, kCentre);
    EXPECT_TRUE(f.clicks.empty()) << "hidden buttons take no taps";

    // The same tap works once both switches are back on, which shows that the silence above came
    // from them and not from a missed position.
    f.buttonNode->SetActive(true);
    Tap(f.w, kCentre);
    EXPECT_EQ(f.clicks.size(), 1u);
}

TEST(PointerOnButton, RemoveAllListenersKeepsTheAuthoredCalls) {
    ButtonFixture f;
    f.button->onClick.RemoveAllListeners();
    Tap(f.w, kCentre);
    EXPECT_EQ(UIProbe::heard, std::vector<std::string>{"Listener.Ping"});
    // Rebinding in code, as popups do when they are created.
    f.button->onClick.AddListener([&] { f.clicks.push_back("rebound"); });
    // A single "rebound" with no "added" beside it shows that the earlier listener is really gone.
    Tap(f.w, kCentre);
    EXPECT_EQ(f.clicks, std::vector<std::string>{"rebound"});
}

TEST(PointerOnButton, LabelsAndIconsInsideDoNotTakeTheClick) {
    ButtonFixture f;
    std::vector<std::string> events;
    Node* label = AddElement(f.w, f.buttonNode, "Label", {.size = {300, 200}}, false);
    label->AddComponent<Text>()->text = "Play";
    // Sits in the middle of the button, right under the tap, so it would be the front element to
    // take it.
    Node* icon = AddElement(f.w, f.buttonNode, "Icon", {.size = {80, 80}});
    icon->AddComponent<PointerLog>(&events);  // not a pointer handler: the button still is
    Tap(f.w, kCentre);
    EXPECT_EQ(f.clicks.size(), 1u);
    EXPECT_TRUE(events.empty());

    // Behaviours beside the button on its node hear the same events.
    f.buttonNode->AddComponent<PointerLog>(&events);
    // The icon covers x 250 to 290. At x 320 the tap misses it but is still on the button, which
    // ends at 345.
    Tap(f.w, kCentre + glm::vec2(50, 0));
    EXPECT_EQ(f.clicks.size(), 2u);
    EXPECT_EQ(events, (std::vector<std::string>{"Play.Down", "Play.Up", "Play.Click"}));
}

TEST(PointerOnUI, PlainElementsHearTheirOwnPressesAndBlockTheWorld) {
    TestWorld w;
    std::vector<std::string> events;
    AddCamera(w);
    // At the origin, straight ahead of the camera, so it lies under the same window position as
    // the panel.
    Node* box = AddBox(w, "Box", {0, 0, 0});
    box->AddComponent<PointerLog>(&events);
    Node* canvas = AddCanvas(w);
    Node* panel = AddElement(w, canvas, "Panel", {.size = {200, 200}});
    panel->AddComponent<PointerLog>(&events);
    Tap(w, kCentre);
    EXPECT_EQ(events, (std::vector<std::string>{"Panel.Down", "Panel.Up", "Panel.Click"}))
        << "the UI in front wins the press over the collider behind it";

    events.clear();
    // With the panel hidden the same tap falls through to the collider, which also reports Enter
    // before Down.
    panel->SetActive(false);
    Tap(w, kCentre);
    EXPECT_EQ(events, (std::vector<std::string>{"Box.Enter", "Box.Down", "Box.Up", "Box.Click"}));
}

TEST(PointerOnToggle, ClicksFlipItWhileInteractable) {
    TestWorld w;
    Node* canvas = AddCanvas(w);
    Node* node = AddElement(w, canvas, "Music", {.size = {200, 200}});
    Node* check = AddElement(w, node, "Check", {.size = {100, 100}});
    Toggle* t = node->AddComponent<Toggle>();
    t->graphic = check->GetComponent<Image>();
    // Starts from a known off state, so the first tap must report true.
    t->SetIsOnWithoutNotify(false);
    std::vector<bool> seen;
    t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });

    // The check mark covers x 245 to 295 and the toggle 220 to 320, so x 310 hits the toggle
    // alone.
    Tap(w, kCentre + glm::vec2(40, 0));
    Tap(w, kCentre + glm::vec2(40, 0));
    Tap(w, kCentre);  // on the check mark: the toggle above takes it
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    t->interactable = false;
    Tap(w, kCentre);
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(seen.size(), 3u);
}

TEST(PointerOnEventTrigger, RunsItsListsInPointerOrder) {
    TestWorld w;
    Node* canvas = AddCanvas(w);
    Node* node = AddElement(w, canvas, "Hotspot", {.size = {200, 200}});
    EventTrigger* trigger = node->AddComponent<EventTrigger>();
    std::vector<std::string> seen;
    trigger->onPointerDown.AddListener([&] { seen.push_back("down"); });
    trigger->onPointerUp.AddListener([&] { seen.push_back("up"); });
    trigger->onPointerClick.AddListener([&] { seen.push_back("click"); });
    Tap(w, kCentre);
    Input::InjectPointer(PointerPhase::Down, kCentre);
    // Released away from the node: the pointer-up list still runs, but the click list doesn't.
    Input::InjectPointer(PointerPhase::Up, kCorner);
    w.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "click", "down", "up"}));
}

// A list of ten buttons in a scroll view (540x960 window: one pixel is two units).
struct ListFixture {
    TestWorld w;
    Node* view = nullptr;
    RectTransform* content = nullptr;
    std::vector<Button*> rows;
    std::vector<int> clicked;

    ListFixture() {
        Node* canvas = AddCanvas(w);
        // 400x600 units are 200x300 pixels, which puts the viewport at y 330 to 630 in the window.
        view = AddElement(w, canvas, "Scroll", {.size = {400, 600}});
        // Stretched to the viewport's width and hung from its top edge, so anchoredPosition.y is
        // the distance scrolled. The height of 2000 is ten rows of 200.
        Node* c = AddElement(w, view, "Content",
                             {.anchorMin = {0, 1},
                              .anchorMax = {1, 1},
                              .size = {0, 2000},
                              .pos = {0, 0},
                              .pivot = {0.5f, 1}},
                             false);
        content = c->GetComponent<RectTransform>();
        for (int i = 0; i < 10; ++i) {
            // Row i starts 200 * i units, or 100 * i pixels, below the content's top. Unscrolled,
            // row 1 therefore covers y 430 to 530, around the window's centre.
            Node* row = AddElement(w, c, "Row" + std::to_string(i),
                                   {.anchorMin = {0, 1},
                                    .anchorMax = {1, 1},
                                    .size = {0, 200},
                                    .pos = {0, -200.0f * i},
                                    .pivot = {0.5f, 1}});
            Button* b = row->AddComponent<Button>();
            // i is captured by value, so each row reports its own index after the loop has moved
            // on.
            b->onClick.AddListener([this, i] { clicked.push_back(i); });
            rows.push_back(b);
        }
        view->AddComponent<ScrollRect>()->content = content;
    }
};

TEST(PointerOnScrollView, DraggingScrollsAndIsNoClickButATapStillIs) {
    ListFixture f;
    // Row 0 spans window y 330..430 at the top of the viewport (330..630).
    const glm::vec2 onRow1{270, 480};
    Input::InjectPointer(PointerPhase::Down, onRow1);
    f.w.Step();
    // The drag is split over steps, 60 pixels and then 40 more, so the result has to add up across
    // frames.
    Input::InjectPointer(PointerPhase::Move, onRow1 - glm::vec2(0, 60));
    f.w.Step();
    Input::InjectPointer(PointerPhase::Move, onRow1 - glm::vec2(0, 100));
    Input::InjectPointer(PointerPhase::Up, onRow1 - glm::vec2(0, 100));
    f.w.Step();
    // The total includes the distance moved before the press turned into a drag; losing that part
    // would give less than 200.
    EXPECT_FLOAT_EQ(f.content->anchoredPosition.y, 200.0f)
        << "100 px up moves the content 200 units";
    EXPECT_TRUE(f.clicked.empty()) << "a scroll is no click";
    EXPECT_FALSE(f.rows[1]->IsPressed());

    // A press with a little jitter under the threshold is still a tap, on the row now there.
    Input::InjectPointer(PointerPhase::Down, onRow1);
    // This offset is 5 pixels long. The earlier scroll of 100 pixels moved the list by one row, so
    // the same window position is now on row 2.
    Input::InjectPointer(PointerPhase::Move, onRow1 + glm::vec2(3, -4));
    Input::InjectPointer(PointerPhase::Up, onRow1 + glm::vec2(3, -4));
    f.w.Step();
    EXPECT_EQ(f.clicked, std::vector<int>{2});
}

TEST(PointerOnScrollView, RowsScrolledOutOfViewCannotBePressed) {
    ListFixture f;
    glm::vec2 p;
    EXPECT_TRUE(Input::ScreenPositionOf(f.rows[1]->node(), p));
    // Row 5 starts at y 830, inside the window but past the viewport's end at 630, so only the
    // clipping hides it.
    EXPECT_FALSE(Input::ScreenPositionOf(f.rows[5]->node(), p)) << "below the viewport";
    EXPECT_FALSE(Input::ClickNode(f.rows[5]->node()));
    // Row 3 covers y 630 to 730, so without clipping this tap would hit it.
    Tap(f.w, {270, 700});  // where row 3 would be, below the viewport
    EXPECT_TRUE(f.clicked.empty());

    // Row 2 ends at y 630, exactly at the viewport's lower edge, and is the last row that can be
    // reached unscrolled.
    EXPECT_TRUE(Input::ClickNode(f.rows[2]->node()));
    f.w.Step();
    EXPECT_EQ(f.clicked, std::vector<int>{2});
}

TEST(PointerOnInputField, ClickFocusesTypingGoesThereAndPressingElsewhereEndsTheEdit) {
    TestWorld w;
    Node* canvas = AddCanvas(w);
    Node* fieldNode = AddElement(w, canvas, "Field", {.size = {300, 100}});
    InputField* field = fieldNode->AddComponent<InputField>();
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](std::string s) { ended.push_back(s); });

    Input::InjectText("ignored");  // nothing has the focus
    EXPECT_EQ(field->text(), "");
    Tap(w, kCentre);
    EXPECT_TRUE(field->isFocused());
    // Text arrives at once and can be read without a step, unlike the taps, which need one.
    Input::InjectText("12");
    EXPECT_EQ(field->text(), "12");
    Tap(w, kCentre);  // tapping the field again keeps the edit going
    EXPECT_TRUE(ended.empty());
    // Losing the focus ends the edit and reports the text, just as submitting does.
    Tap(w, kCorner);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"12"});

    Tap(w, kCentre);
    // Focusing again keeps the old text and typing adds to it, so "12" becomes "123" and isn't
    // replaced by "3".
    Input::InjectText("3");
    Input::SubmitText();
    EXPECT_EQ(ended, (std::vector<std::string>{"12", "123"}));
    Input::SubmitText();  // nothing focused: no second report
    EXPECT_EQ(ended.size(), 2u);
}

}  // namespace
