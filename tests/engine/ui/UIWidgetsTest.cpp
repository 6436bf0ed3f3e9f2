// Toggles, input fields and scroll views through their own operations, and UI built from a
// scene file.
#include <gtest/gtest.h>

#include "UIProbe.h"
#include "UITestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace uitest;

namespace {

// w must stay the first member, because the initialisers of the nodes after it use it.
struct ToggleFixture {
    TestWorld w;
    Node* canvas = AddCanvas(w);
    Node* box = AddElement(w, canvas, "Sound", {});
    Node* check = AddElement(w, box, "Check", {});
    Toggle* toggle = nullptr;
    std::vector<bool> seen;

    ToggleFixture() {
        toggle = box->AddComponent<Toggle>();
        toggle->graphic = check->GetComponent<Image>();
        // The starting state is set before the listener is added and without notifying, so seen
        // begins empty.
        toggle->SetIsOnWithoutNotify(true);
        // The listener keeps this, so a fixture must not be copied or moved after construction.
        toggle->onValueChanged.AddListener([this](bool on) { seen.push_back(on); });
    }
};

// The toggle shows its state by enabling and disabling the graphic's Image component. The
// graphic's node stays active throughout.
TEST(ToggleWidget, NotifiesChangesOnlyAndShowsItsGraphicWhileOn) {
    ToggleFixture f;
    Image* check = f.check->GetComponent<Image>();
    EXPECT_TRUE(check->enabled());

    f.toggle->SetIsOn(false);
    f.toggle->SetIsOn(false);  // no change, no call
    EXPECT_EQ(f.seen, std::vector<bool>{false});
    EXPECT_FALSE(check->enabled());
    // The point is the middle of the window, where the check mark lies over the box. With the
    // check mark's image disabled, the hit falls through to the box behind it.
    EXPECT_EQ(UI(f.w).HitTest({270, 480}), f.box) << "the hidden check mark no longer catches hits";

    f.toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(f.toggle->isOn());
    EXPECT_TRUE(check->enabled());
    // The silent setter updates the state and the graphic but leaves the count at the one earlier
    // call.
    EXPECT_EQ(f.seen.size(), 1u);

    f.toggle->SetIsOn(false);
    f.toggle->onValueChanged.RemoveAllListeners();
    f.toggle->SetIsOn(true);
    // The second false comes from the SetIsOn before the listeners were removed. The final change
    // to true reaches nobody.
    EXPECT_EQ(f.seen, (std::vector<bool>{false, false}));
}

// Follows one field through a whole edit, with each step building on the text left by the one
// before. The text component mirrors the value, and the placeholder shows only while the value is
// empty.
TEST(InputFieldWidget, TypingRespectsTheLimitAndReportsChangesAndTheEnd) {
    TestWorld w;
    Node* canvas = AddCanvas(w);
    Node* fieldNode = AddElement(w, canvas, "LevelField", {.size = {400, 80}});
    Node* textNode = AddElement(w, fieldNode, "Text", {}, false);
    Node* hintNode = AddElement(w, fieldNode, "Hint", {}, false);
    Text* shown = textNode->AddComponent<Text>();
    Text* hint = hintNode->AddComponent<Text>();
    hint->text = "Level";
    InputField* field = fieldNode->AddComponent<InputField>();
    field->textComponent = shown;
    field->placeholder = hint;
    field->characterLimit = 4;
    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](std::string s) { changes.push_back(s); });
    field->onEndEdit.AddListener([&](std::string s) { ends.push_back(s); });

    EXPECT_FALSE(field->isFocused());
    field->InjectText("12");
    EXPECT_TRUE(field->isFocused()) << "typing focuses the field";
    // Two characters are present and the limit is 4, so only the 3 and the 4 get in. Listeners are
    // called once for the whole injected string, not once per character.
    field->InjectText("345");  // one fits
    field->InjectText("6");    // full: no change
    EXPECT_EQ(field->text(), "1234");
    EXPECT_EQ(shown->text, "1234");
    EXPECT_FALSE(hint->enabled());
    // The refused "6" left the text as it was, so it has no entry here.
    EXPECT_EQ(changes, (std::vector<std::string>{"12", "1234"}));

    field->Backspace();
    // Backspace has left "123". The two \b characters inside the injected text delete in turn,
    // leaving "1", and then the 9 is added.
    field->InjectText("\b\b9");
    EXPECT_EQ(field->text(), "19");
    // The literal is split because a hex escape takes in every hex digit that follows, so "\xff7"
    // would be read as one escape.
    field->InjectText(
        "\x01\xff"
        "7");  // control and malformed bytes are dropped
    EXPECT_EQ(field->text(), "197");
    field->InjectText("\xc3\xa9\xc3\xa9");  // two-byte characters count once each
    // "197" plus one two-byte character reaches the limit of 4 although it is 5 bytes long, so the
    // second one is refused.
    EXPECT_EQ(field->text(), "197\xc3\xa9");
    field->Backspace();
    EXPECT_EQ(field->text(), "197") << "backspace removes the whole character";

    field->SubmitText();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, std::vector<std::string>{"197"});
    field->InjectText("\n");  // Enter submits as well
    // The field had already lost its focus through SubmitText, yet the newline still reports a
    // second end of edit.
    EXPECT_EQ(ends.size(), 2u);

    field->SetText("");
    EXPECT_TRUE(hint->enabled()) << "the placeholder shows while empty";
    field->SetTextWithoutNotify("42");
    EXPECT_EQ(shown->text, "42");
    // The count is taken after the SetText call above, so that only the blocked edits below are
    // measured.
    const std::size_t before = changes.size();
    // While not interactable, the field ignores both typing and backspace, and no listener is
    // called.
    field->interactable = false;
    field->InjectText("5");
    field->Backspace();
    EXPECT_EQ(field->text(), "42");
    EXPECT_EQ(changes.size(), before);
}

// At most one field holds the focus. Typing into B takes it from A, which ends A's edit and
// reports A's text. Deactivating B's node ends its edit in the same way and leaves no field
// focused.
TEST(InputFieldWidget, OneFieldHasTheFocusAndHidingItEndsTheEdit) {
    TestWorld w;
    Node* canvas = AddCanvas(w);
    InputField* a = AddElement(w, canvas, "A", {})->AddComponent<InputField>();
    InputField* b = AddElement(w, canvas, "B", {})->AddComponent<InputField>();
    std::vector<std::string> ended;
    a->onEndEdit.AddListener([&](std::string s) { ended.push_back("A:" + s); });
    b->onEndEdit.AddListener([&](std::string s) { ended.push_back("B:" + s); });
    a->InjectText("x");
    b->InjectText("y");
    EXPECT_FALSE(a->isFocused());
    EXPECT_TRUE(b->isFocused());
    EXPECT_EQ(UI(w).FocusedInputField(), b);
    b->node()->SetActive(false);
    EXPECT_EQ(UI(w).FocusedInputField(), nullptr);
    // The order shows that A's edit ended first, when B took the focus, and B's only when its node
    // was hidden.
    EXPECT_EQ(ended, (std::vector<std::string>{"A:x", "B:y"}));
}

// A 400x300 view with content of a chosen height hanging from its top edge. In this setup
// content->anchoredPosition.y is the distance scrolled in canvas units: 0 at the top, content
// height minus 300 at the bottom.
struct ScrollView {
    TestWorld w;
    Node* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;

    explicit ScrollView(float contentHeight) {
        w.engine.SetScreenSize(540, 960);  // half the reference: 1 window pixel = 2 units
        Node* canvas = AddCanvas(w);
        view = AddElement(w, canvas, "Scroll", {.size = {400, 300}});
        Node* c = AddElement(w, view, "Content",
                             {.anchorMin = {0, 1},
                              .anchorMax = {1, 1},
                              .size = {0, contentHeight},
                              .pos = {0, 0},
                              .pivot = {0.5f, 1}},
                             false);
        content = c->GetComponent<RectTransform>();
        scroll = view->AddComponent<ScrollRect>();
        scroll->content = content;
    }
    // Calls the drag handler directly with only the delta filled in, so no pointer routing takes
    // part. The delta is in window pixels with y down, so a negative y is a finger moving up.
    void Drag(glm::vec2 windowDelta) {
        PointerEventData d;
        d.delta = windowDelta;
        scroll->OnDrag(d);
    }
};

// Positions stay between 0 and 1000 - 300 = 700 whichever way they are set. The normalised
// position runs the other way, from 1 at the top to 0 at the bottom.
TEST(ScrollRectWidget, DragsMoveTheContentWithinItsEnds) {
    ScrollView s(1000.0f);  // 700 units more than the viewport
    EXPECT_FLOAT_EQ(s.scroll->verticalNormalizedPosition(), 1.0f);

    s.Drag({0, -100});  // finger up 100 px = content up 200 units
    EXPECT_FLOAT_EQ(s.content->anchoredPosition.y, 200.0f);
    // 200 of the 700 units are scrolled, so the value has dropped from 1 to about 0.714.
    EXPECT_NEAR(s.scroll->verticalNormalizedPosition(), 1.0f - 200.0f / 700.0f, 1e-5f);
    s.Drag({35, 0});  // horizontal scrolling is off
    EXPECT_FLOAT_EQ(s.content->anchoredPosition.x, 0.0f);

    // This asks for 2000 more units on top of 200, and the result is held at 700.
    s.Drag({0, -1000});  // far past the bottom end
    EXPECT_FLOAT_EQ(s.content->anchoredPosition.y, 700.0f);
    EXPECT_FLOAT_EQ(s.scroll->verticalNormalizedPosition(), 0.0f);
    s.Drag({0, 5000});  // and past the top
    EXPECT_FLOAT_EQ(s.content->anchoredPosition.y, 0.0f);

    s.scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(s.content->anchoredPosition.y, 350.0f);
    // Values above 1 count as 1, which is the top.
    s.scroll->SetVerticalNormalizedPosition(7.0f);
    EXPECT_FLOAT_EQ(s.content->anchoredPosition.y, 0.0f);
    // NAN must not end up in the position, which keeps the 0 from the step before.
    s.scroll->SetVerticalNormalizedPosition(NAN);
    EXPECT_FLOAT_EQ(s.content->anchoredPosition.y, 0.0f);

    // Content that shrinks while scrolled is pulled back after the frame's updates.
    s.scroll->SetVerticalNormalizedPosition(0.0f);
    // The range shrinks to 500 - 300 = 200 while the content still sits at 700. Writing the field
    // moves nothing by itself. The frame stepped next pulls the position back to 200.
    s.content->sizeDelta.y = 500.0f;
    s.w.Step();
    EXPECT_FLOAT_EQ(s.content->anchoredPosition.y, 200.0f);
}

// Content of 200 in a view of 300 has no range to scroll. Drags, the setter and the frame's own
// correction must then all leave the authored offset alone, and the normalised position reads 1.
TEST(ScrollRectWidget, ContentThatFitsDoesNotMove) {
    ScrollView s(200.0f);
    s.content->anchoredPosition.y = -20.0f;  // authored a little below the top
    s.Drag({0, -100});
    s.scroll->SetVerticalNormalizedPosition(0.0f);
    s.w.Step();
    EXPECT_FLOAT_EQ(s.content->anchoredPosition.y, -20.0f);
    EXPECT_FLOAT_EQ(s.scroll->verticalNormalizedPosition(), 1.0f);
}

// The reference to the content is still set, but its node is no longer below the view, so the drag
// has no effect.
TEST(ScrollRectWidget, ContentOutsideTheViewportIsRefused) {
    ScrollView s(1000.0f);
    s.content->node()->SetParent(nullptr);  // no longer inside the viewport
    s.Drag({0, -100});
    EXPECT_FLOAT_EQ(s.content->anchoredPosition.y, 0.0f);
}

// The tint is multiplied into the drawn colour only, so the Image keeps its authored colour and
// the tint can be lifted again without having to restore anything.
TEST(ButtonWidget, ColourTransitionTintsTheTargetWithoutTouchingItsColour) {
    TestWorld w;
    Node* canvas = AddCanvas(w);
    // The panel has no image, so the button is the first entry in the draw list and drawn() can
    // read index 0.
    Node* panel = AddElement(w, canvas, "Panel", {.size = {500, 500}}, false);
    Node* node = AddElement(w, panel, "Buy", {});
    Image* img = node->GetComponent<Image>();
    img->color = {1.0f, 0.5f, 0.0f, 1.0f};
    Button* b = node->AddComponent<Button>();
    b->disabledColor = {0.5f, 0.5f, 0.5f, 0.5f};
    // Builds a new frame on each call, so it reflects the button's current state. at() throws on
    // an empty list instead of reading past its end.
    auto drawn = [&] { return Draws(w, 540, 960).at(0).color; };

    EXPECT_EQ(drawn(), glm::vec4(1.0f, 0.5f, 0.0f, 1.0f));
    b->interactable = false;
    // (1, 0.5, 0, 1) times the disabled colour of 0.5 in every channel gives (0.5, 0.25, 0, 0.5).
    EXPECT_EQ(drawn(), glm::vec4(0.5f, 0.25f, 0.0f, 0.5f));
    EXPECT_EQ(img->color, glm::vec4(1.0f, 0.5f, 0.0f, 1.0f)) << "the authored colour stays";

    b->interactable = true;
    CanvasGroup* group = panel->AddComponent<CanvasGroup>();
    group->interactable = false;
    // The button's own flag is still true. IsInteractable also takes the groups above it into
    // account.
    EXPECT_FALSE(b->IsInteractable());
    EXPECT_EQ(drawn(), glm::vec4(0.5f, 0.25f, 0.0f, 0.5f)) << "a locked group disables its buttons";
    group->interactable = true;
    EXPECT_TRUE(b->IsInteractable());

    b->transition = SelectableTransition::None;
    b->interactable = false;
    // With no transition the disabled state does not show at all, even though the button is still
    // not interactable.
    EXPECT_EQ(drawn(), glm::vec4(1.0f, 0.5f, 0.0f, 1.0f));

    // Another graphic can be the target; the button's own image is then left alone.
    Node* iconNode = AddElement(w, node, "Icon", {});
    b->transition = SelectableTransition::ColorTint;
    // The button stays disabled from the step above, which is why the icon is tinted here.
    b->targetGraphic = iconNode->GetComponent<Image>();
    auto draws = Draws(w, 540, 960);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].color, glm::vec4(1.0f, 0.5f, 0.0f, 1.0f));
    // The icon's colour is plain white, so the result is the disabled colour itself.
    EXPECT_EQ(draws[1].color, glm::vec4(0.5f, 0.5f, 0.5f, 0.5f));
}

// --- from content ---------------------------------------------------------------------------

const char* kMenuScene = R"({
  "name": "Menu",
  "nodes": [
    { "name": "Listener", "components": [ { "type": "UIProbe" } ] },
    { "name": "Canvas",
      "components": [ { "type": "Canvas", "referenceResolution": [1080, 1920],
                        "matchWidthOrHeight": 1, "sortingOrder": 3 } ],
      "children": [
        { "name": "Play",
          "components": [
            { "type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
              "pivot": [0.5, 0], "sizeDelta": [400, 160], "anchoredPosition": [0, 100] },
            { "type": "Image", "color": "#5cb85c", "cornerRadius": 24, "icon": "play",
              "fillMethod": "Horizontal", "fillAmount": 0.5 },
            { "type": "Button", "interactable": true, "transition": "ColorTint",
              "pressedColor": [0.5, 0.5, 0.5],
              "onClick": [ { "target": "/Listener", "method": "Ping" } ] }
          ],
          "children": [
            { "name": "Label",
              "components": [
                { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                { "type": "Text", "text": "Play", "fontSize": 64, "alignment": "MiddleCenter",
                  "bold": true, "color": "#ffffff" } ] } ] },
        { "name": "Sound",
          "components": [
            { "type": "RectTransform", "sizeDelta": [120, 120] },
            { "type": "Image" },
            { "type": "Toggle", "isOn": false, "graphic": "Check",
              "onValueChanged": [ { "target": "/Listener", "method": "SetFlag" },
                                  { "target": "/Listener", "method": "Say", "arg": "fixed" } ] }
          ],
          "children": [ { "name": "Check", "components": [ { "type": "RectTransform" },
                                                           { "type": "Image", "icon": "check" } ] } ] },
        { "name": "Field",
          "components": [
            { "type": "RectTransform", "sizeDelta": [300, 80], "anchoredPosition": [0, -300] },
            { "type": "Image" },
            { "type": "InputField", "text": "7", "characterLimit": 3,
              "onEndEdit": [ { "target": "/Listener", "method": "Say" } ] } ] },
        { "name": "List",
          "components": [ { "type": "RectTransform", "sizeDelta": [400, 400] },
                          { "type": "Image", "color": [1, 1, 1, 0.8] },
                          { "type": "CanvasGroup", "alpha": 0.5, "interactable": false },
                          { "type": "ScrollRect", "content": "Content", "vertical": true },
                          { "type": "EventTrigger", "onPointerDown": [ { "target": "/Listener", "method": "Ping" } ] } ],
          "children": [ { "name": "Content", "components": [ { "type": "RectTransform" } ] } ] }
      ] } ] })";

// Loads the menu scene and drives its widgets through the same calls that code-built ones use.
// This shows that references, enum names, colours and event lists are resolved by the time loading
// returns.
TEST(UIFromContent, SceneFileBuildsWorkingWidgets) {
    TestWorld w;
    // The list is static and shared by all probes, so it may hold calls from before. It is cleared
    // ahead of each part that compares it.
    UIProbe::heard.clear();
    ASSERT_NE(w.LoadSceneText(kMenuScene), nullptr) << w.lastError;
    Node* play = w.engine.Find("Canvas/Play");
    ASSERT_NE(play, nullptr);
    // Play stands 100 above the bottom edge and is 160 high, so its top is 260 above the bottom.
    // Matching height gives the scale 960 / 1920 = 0.5.
    EXPECT_EQ(RectOf(play), glm::vec4(540 - 200, 1920 - 260, 400, 160) * 0.5f);

    Button* button = play->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    // The scene gives three numbers for this colour, and the missing alpha becomes 1.
    EXPECT_EQ(button->pressedColor, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    button->onClick.Invoke();
    EXPECT_EQ(UIProbe::heard, std::vector<std::string>{"Listener.Ping"});
    // The scene names no target graphic, so the button falls back to the Image on its own node.
    EXPECT_EQ(button->TargetGraphic(), play->GetComponent<Image>());

    Toggle* toggle = w.engine.Find("Canvas/Sound")->GetComponent<Toggle>();
    EXPECT_FALSE(toggle->isOn());
    // The authored isOn of false has already hidden the check mark, without a call to SetIsOn.
    EXPECT_FALSE(w.engine.Find("Canvas/Sound/Check")->GetComponent<Image>()->enabled());
    UIProbe::heard.clear();
    toggle->SetIsOn(true);
    EXPECT_EQ(UIProbe::heard,
              (std::vector<std::string>{"Listener.SetFlag(true)", "Listener.Say(fixed)"}))
        << "a call without an arg gets the new state; an authored arg stays";

    InputField* field = w.engine.Find("Canvas/Field")->GetComponent<InputField>();
    EXPECT_EQ(field->text(), "7");
    UIProbe::heard.clear();
    field->InjectText("12345\n");
    // "7" takes two more characters up to the limit of 3, making "712". The newline still ends the
    // edit although the field is full, and the authored call has no arg, so it receives the text.
    EXPECT_EQ(UIProbe::heard, std::vector<std::string>{"Listener.Say(712)"});

    Node* list = w.engine.Find("Canvas/List");
    // "Content" has no leading slash and is looked up from the List node, unlike "/Listener",
    // which starts at the scene's top level.
    EXPECT_EQ(list->GetComponent<ScrollRect>()->content.Get(),
              w.engine.Find("Canvas/List/Content")->GetComponent<RectTransform>());
    EXPECT_EQ(list->GetComponent<EventTrigger>()->onPointerDown.calls.size(), 1u);

    auto draws = Draws(w, 540, 960);
    // Play, its label, the toggle box and its check (on by now), the field, the list.
    ASSERT_EQ(draws.size(), 6u);
    EXPECT_EQ(draws[0].icon, "play");
    EXPECT_EQ(draws[0].fill, FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(draws[0].cornerRadius, 12.0f);
    EXPECT_EQ(draws[1].text, "Play");
    EXPECT_FLOAT_EQ(draws[1].fontSize, 32.0f);
    EXPECT_EQ(draws[3].icon, "check");
    // 0.8 * 0.5 = 0.4. The group being non-interactable does not change how it is drawn.
    EXPECT_FLOAT_EQ(draws[5].color.a, 0.4f) << "the group's alpha times the image's";
}

// A single bad field must fail the whole load. The error has to name the problem, list the allowed
// values where there are any, and say which source it came from.
TEST(UIFromContent, BadUIFieldsAreReportedWithTheirPlace) {
    // component is the JSON for one component, placed on a child of a canvas. expect is only a
    // part of the message, so the wording around it may change.
    struct Case {
        const char* component;
        const char* expect;
    } cases[] = {
        {R"({"type": "Image", "fillMethod": "Diagonal"})",
         "one of None, Horizontal, Vertical, Radial360"},
        {R"({"type": "Image", "fillAmount": "full"})", "fillAmount"},
        {R"({"type": "Text", "alignment": "Middle"})", "one of UpperLeft"},
        {R"({"type": "RectTransform", "anchorMin": [0.5]})", "an array of 2 numbers"},
        {R"({"type": "Button", "transition": "Fade"})", "one of None, ColorTint"},
        {R"({"type": "Button", "onClick": [ { "target": "/Nowhere", "method": "Ping" } ]})",
         "Nowhere"},
        {R"({"type": "Toggle", "onValueChanged": [ { "target": ".", "method": "NoSuchMethod" } ]})",
         "NoSuchMethod"},
        {R"({"type": "ScrollRect", "content": "Missing"})", "Missing"},
        {R"({"type": "Canvas", "sortingOrder": 1.5})", "a whole number"},
        {R"({"type": "Image", "colour": "#ffffff"})", "unknown field 'colour' of Image"},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps lastError and any loaded nodes from carrying over into
        // the next one.
        TestWorld w;
        const std::string scene =
            std::string(
                R"({"name": "Bad", "nodes": [ {"name": "Canvas", "components": [ {"type": "Canvas"} ], "children": [ {"name": "E", "components": [ )") +
            c.component + "] } ] } ] }";
        // The second argument is the name the scene is loaded under. The last check looks for it
        // in the error text.
        EXPECT_EQ(w.LoadSceneText(scene, "bad-ui.json"), nullptr) << c.component;
        EXPECT_NE(w.lastError.find(c.expect), std::string::npos)
            << c.component << "\n  got: " << w.lastError;
        EXPECT_NE(w.lastError.find("bad-ui.json"), std::string::npos) << w.lastError;
    }
}

}  // namespace
