// Layout of canvases and rect transforms into window rectangles, and what gets drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "UITestSupport.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

using namespace uitest;

namespace {

// Compares a rectangle packed as x, y, width, height. The 0.01 tolerance absorbs float rounding
// from canvas scaling, and EXPECT rather than ASSERT lets one failure report all four parts under
// the same label.
void ExpectRect(const glm::vec4& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.x, x, 0.01f) << what;
    EXPECT_NEAR(r.y, y, 0.01f) << what;
    EXPECT_NEAR(r.z, w, 0.01f) << what;
    EXPECT_NEAR(r.w, h, 0.01f) << what;
}

// The width and height ratios are mixed as logarithms. For a 1920x1080 window they are 16/9 and
// 9/16, which cancel to 1 at match 0.5, where a plain average would give about 1.17. For 2160x1920
// they are 2 and 1, giving the square root of 2 instead of 1.5. A window with a zero side falls
// back to scale 1. In the NAN case both ratios are 0.5, so the row shows only that NAN does not
// reach the result.
TEST(CanvasScale, BlendsWidthAndHeightMatchInLogSpace) {
    const glm::vec2 ref{1080, 1920};
    struct Case {
        glm::vec2 window;
        float match;
        float scale;
    } cases[] = {
        {{1080, 1920}, 0.0f, 1.0f},
        {{540, 960}, 0.0f, 0.5f},
        {{540, 960}, 1.0f, 0.5f},
        {{1920, 1080}, 0.0f, 16.0f / 9.0f},
        {{1920, 1080}, 1.0f, 0.5625f},
        {{1920, 1080}, 0.5f, 1.0f},
        {{2160, 1920}, 0.5f, std::sqrt(2.0f)},
        {{0, 960}, 0.5f, 1.0f},
        {{540, 960}, NAN, 0.5f},
    };
    // All rows fail on the same source line, so the message has to name the window and match that
    // went wrong.
    for (const Case& c : cases)
        EXPECT_NEAR(Canvas::ScaleFactorFor(ref, c.match, c.window), c.scale, 1e-4f)
            << c.window.x << "x" << c.window.y << " match " << c.match;
}

// Anchors, pivots and positions run y up, while window rectangles run y down from the top-left
// corner, so each expected y is flipped. The nodes are built once and measured again after each
// change of window size or match, which shows that no rectangle is kept from an earlier size.
TEST(RectLayout, AnchorsPivotAndScreenScaling) {
    TestWorld w;
    Node* canvas = AddCanvas(w);
    // The default anchors and pivot are the middle, so at reference size the left edge is 540 -
    // 100 = 440 and the top edge is 960 - 50 = 910.
    Node* centre = AddElement(w, canvas, "Centre", {.size = {200, 100}});
    // With anchors spread over the parent, the size is added to the anchored span: 1080 - 40 =
    // 1040 wide, with the centred pivot leaving 20 on each side.
    Node* inset = AddElement(w, canvas, "Inset",
                             {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-40, -40}});
    // Position y -30 means 30 below the anchor, because layout space runs upwards. In the window
    // that becomes y = +30.
    Node* topLeft = AddElement(w, canvas, "TopLeft",
                               {.anchorMin = {0, 1},
                                .anchorMax = {0, 1},
                                .size = {100, 50},
                                .pos = {20, -30},
                                .pivot = {0, 1}});
    // The pivot corner sits 10 in from the right and bottom edges, so the left edge is 10 + 100 =
    // 110 away from the right side of the window. That is where the 110 in the checks comes from.
    Node* bottomRight = AddElement(w, canvas, "BottomRight",
                                   {.anchorMin = {1, 0},
                                    .anchorMax = {1, 0},
                                    .size = {100, 100},
                                    .pos = {-10, 10},
                                    .pivot = {1, 0}});
    // A bar along the top, stretched in width only.
    Node* topBar = AddElement(w, canvas, "TopBar",
                              {.anchorMin = {0, 1},
                               .anchorMax = {1, 1},
                               .size = {0, 200},
                               .pos = {0, 0},
                               .pivot = {0.5f, 1}});

    w.engine.SetScreenSize(1080, 1920);
    ExpectRect(RectOf(centre), 440, 910, 200, 100, "centre at reference size");
    ExpectRect(RectOf(inset), 20, 20, 1040, 1880, "stretched with inset");
    ExpectRect(RectOf(topLeft), 20, 30, 100, 50, "top-left pivot");
    ExpectRect(RectOf(bottomRight), 1080 - 110, 1920 - 110, 100, 100, "bottom-right pivot");
    ExpectRect(RectOf(topBar), 0, 0, 1080, 200, "top bar");

    w.engine.SetScreenSize(540, 960);  // half size: everything halves
    ExpectRect(RectOf(centre), 220, 455, 100, 50, "centre at half size");
    ExpectRect(RectOf(inset), 10, 10, 520, 940, "inset at half size");
    ExpectRect(RectOf(topLeft), 10, 15, 50, 25, "top-left at half size");
    ExpectRect(RectOf(bottomRight), 540 - 55, 960 - 55, 50, 50, "bottom-right at half size");

    // Landscape with match 0.5: scale 1, the canvas is 1920x1080 reference pixels.
    w.engine.SetScreenSize(1920, 1080);
    // The canvas is now 1920x1080 units, so its centre is (960, 540) and the element starts at 960
    // - 100 and 540 - 50.
    ExpectRect(RectOf(centre), 860, 490, 200, 100, "centre in landscape");
    ExpectRect(RectOf(topBar), 0, 0, 1920, 200, "top bar spans the wide window");
    ExpectRect(RectOf(bottomRight), 1920 - 110, 1080 - 110, 100, 100, "bottom-right in landscape");

    // Matching height in landscape: scale 0.5625.
    canvas->GetComponent<Canvas>()->matchWidthOrHeight = 1.0f;
    // Both the 100 size and the 10 margin scale, so the corner lies 110 * 0.5625 = 61.875 pixels
    // from the right and bottom edges.
    ExpectRect(RectOf(bottomRight), 1920 - 110 * 0.5625f, 1080 - 110 * 0.5625f, 56.25f, 56.25f,
               "bottom-right, height matched");
    // CanvasSize is in reference units: 1080 window pixels / 0.5625 = 1920, the reference height
    // that match 1 holds fixed.
    EXPECT_NEAR(canvas->GetComponent<Canvas>()->CanvasSize().y, 1920.0f, 0.01f);
}

// Each child is placed inside its nearest ancestor that has a RectTransform, so a node without one
// neither shifts nor resizes what is below it.
TEST(RectLayout, ChildrenLayOutInTheirParentAndPlainNodesPassThrough) {
    TestWorld w;
    w.engine.SetScreenSize(1080, 1920);
    Node* canvas = AddCanvas(w);
    // Position y 200 moves the panel up, so its window centre is y = 760 and its top edge is 760 -
    // 200 = 560.
    Node* panel = AddElement(w, canvas, "Panel", {.size = {600, 400}, .pos = {100, 200}});
    Node* fill = AddElement(w, panel, "Fill",
                            {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-20, -20}});
    Node* group = w.CreateNode("Group", panel);  // no RectTransform
    Node* inGroup =
        AddElement(w, group, "InGroup",
                   {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .size = {50, 50}, .pivot = {0, 0}});
    // Anchors from 0.5 to 1 with zero size cover exactly the right half: 600 / 2 = 300 wide,
    // starting at 340 + 300 = 640.
    Node* right = AddElement(w, panel, "RightHalf",
                             {.anchorMin = {0.5f, 0}, .anchorMax = {1, 1}, .size = {0, 0}});

    // Panel centre is (540 + 100, 960 - 200) in window pixels.
    ExpectRect(RectOf(panel), 340, 560, 600, 400, "panel");
    ExpectRect(RectOf(fill), 350, 570, 580, 380, "fill inset by 10");
    ExpectRect(RectOf(inGroup), 340, 960 - 50, 50, 50,
               "bottom-left of the panel through a plain node");
    ExpectRect(RectOf(right), 640, 560, 300, 400, "right half");

    glm::vec4 local;
    // This is an ASSERT because local is given no value before the call, so comparing it after a
    // failure would mean nothing.
    ASSERT_TRUE(fill->GetComponent<RectTransform>()->LocalRect(local));
    // In the panel's layout space (y up, reference pixels): the panel spans (340, 960) to
    // (940, 1360), the fill is 10 inside it.
    ExpectRect(local, 350, 970, 580, 380, "fill in its parent's layout space");
}

// A node's scale works about its pivot and is passed down to its children's rectangles and font
// sizes, on top of the canvas scale. The window has the reference size here, so the canvas scale
// is 1 and every halving comes from the node.
TEST(RectLayout, NodeScaleShrinksAboutThePivotAndCarriesToChildrenAndText) {
    TestWorld w;
    w.engine.SetScreenSize(1080, 1920);
    Node* canvas = AddCanvas(w);
    // A popup whose pivot is its top edge, scaled to half.
    Node* popup = AddElement(w, canvas, "Popup", {.size = {800, 600}, .pivot = {0.5f, 1.0f}});
    popup->SetLocalScale({0.5f, 0.5f, 1.0f});
    // The label has no Image, so it adds a single text entry to the draw list.
    Node* label = AddElement(w, popup, "Label",
                             {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {0, 0}}, false);
    Text* text = label->AddComponent<Text>();
    text->text = "Level complete";
    text->fontSize = 60;
    popup->GetComponent<RectTransform>()->anchoredPosition = {0, 300};  // pivot at y 960-300

    // The pivot is at (540, 660). Half of 800x600 is 400x300, centred on x = 540 and reaching down
    // from y = 660.
    ExpectRect(RectOf(popup), 540 - 200, 660, 400, 300, "half-size popup hangs from its top edge");
    ExpectRect(RectOf(label), 540 - 200, 660, 400, 300, "the stretched label scales with it");

    auto draws = Draws(w, 1080, 1920);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].kind, UIDrawKind::Text);
    // 60 times the popup's scale 0.5 times the canvas scale 1 is 30.
    EXPECT_NEAR(draws[1].fontSize, 30.0f, 1e-4f);
    EXPECT_EQ(draws[1].text, "Level complete");

    // At scale 0 the popup and its label are gone from the screen.
    popup->SetLocalScale({0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(Draws(w, 1080, 1920).empty());
    // The point lies inside the area that the half-size popup covered, x 340 to 740 and y 660 to
    // 960, so the null result comes from the zero scale and not from a miss.
    EXPECT_EQ(UI(w).HitTest({540, 700}), nullptr);
}

// WindowRect returns false in three situations: no canvas above the element, a canvas that is
// disabled, and an element that is itself inactive.
TEST(RectLayout, NotUnderALiveCanvasHasNoWindowRect) {
    TestWorld w;
    Node* canvas = AddCanvas(w);
    Node* e = AddElement(w, canvas, "E", {});
    Node* loose = AddElement(w, nullptr, "Loose", {});
    glm::vec4 r;
    EXPECT_TRUE(e->GetComponent<RectTransform>()->WindowRect(r));
    EXPECT_FALSE(loose->GetComponent<RectTransform>()->WindowRect(r));
    canvas->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_FALSE(e->GetComponent<RectTransform>()->WindowRect(r));
    EXPECT_TRUE(Draws(w, 540, 960).empty());
    // The canvas is switched on again first, so that the last check can fail only because of the
    // element's own inactive state.
    canvas->GetComponent<Canvas>()->SetEnabled(true);
    e->SetActive(false);
    EXPECT_FALSE(e->GetComponent<RectTransform>()->WindowRect(r));
}

// The canvas with order 5 is created before the one with order -1, so creation order alone would
// give the wrong sequence. Within a canvas a parent comes before its children, and a whole subtree
// before the next sibling.
TEST(UIDrawing, OrderIsCanvasSortingThenHierarchyAndInactiveIsSkipped) {
    TestWorld w;
    Node* top = AddCanvas(w, "Top", 5);
    Node* back = AddCanvas(w, "Back", -1);
    Node* a = AddElement(w, top, "A", {});
    Node* a1 = AddElement(w, a, "A1", {});
    Node* b = AddElement(w, top, "B", {});
    Node* hidden = AddElement(w, top, "Hidden", {});
    Node* c = AddElement(w, back, "C", {});
    // Each element gets its own red value, which serves as its identity in the draw list.
    const struct {
        Node* n;
        float red;
    } tags[] = {{a, 0.1f}, {a1, 0.2f}, {b, 0.3f}, {hidden, 0.4f}, {c, 0.5f}};
    for (auto& t : tags) t.n->GetComponent<Image>()->color = {t.red, 1, 1, 1};
    hidden->SetActive(false);

    auto draws = Draws(w, 540, 960);
    // Five elements are tagged and one is inactive. The ASSERT also keeps the indexing in the loop
    // below within range.
    ASSERT_EQ(draws.size(), 4u);
    const float expected[] = {0.5f, 0.1f, 0.2f, 0.3f};  // back canvas first, then A, A1, B
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(draws[i].color.r, expected[i]) << i;
    // A negative clip.z marks a draw without a clip rectangle.
    for (auto& d : draws) EXPECT_LT(d.clip.z, 0.0f) << "nothing here is clipped";
}

// The window is half the reference size, so lengths such as corner radius and font size halve on
// their way into the draw list, while fill settings, colour and text style pass through unscaled.
TEST(UIDrawing, ImageAndTextCarryTheirLookScaledToTheWindow) {
    TestWorld w;
    Node* canvas = AddCanvas(w);
    Node* bar = AddElement(w, canvas, "Bar", {.size = {400, 40}});
    Image* img = bar->GetComponent<Image>();
    img->icon = "star";
    img->cornerRadius = 20;
    img->fillMethod = FillMethod::Radial360;
    // The component accepts a value above 1. The limit is applied to the draw entry, which shows
    // 1.0.
    img->fillAmount = 1.7f;  // drawn clamped
    img->fillOrigin = 2;
    img->fillClockwise = false;
    img->color = {1, 0, 0, 0.5f};
    Node* label = AddElement(w, canvas, "Label", {.size = {400, 80}}, false);
    Text* t = label->AddComponent<Text>();
    t->text = "Coins";
    t->fontSize = 48;
    t->alignment = TextAlign::UpperLeft;
    t->bold = true;
    t->wrap = false;
    Node* empty = AddElement(w, canvas, "EmptyText", {}, false);
    empty->AddComponent<Text>();  // no text: nothing to draw

    auto draws = Draws(w, 540, 960);
    // Three elements exist, but the one with an empty Text adds no entry.
    ASSERT_EQ(draws.size(), 2u);
    // r and d refer into draws, so they must not be used once draws is assigned again further
    // down.
    const UIDraw& r = draws[0];
    EXPECT_EQ(r.kind, UIDrawKind::Rect);
    EXPECT_EQ(r.icon, "star");
    EXPECT_FLOAT_EQ(r.cornerRadius, 10.0f);
    EXPECT_EQ(r.fill, FillMethod::Radial360);
    EXPECT_FLOAT_EQ(r.fillAmount, 1.0f);
    EXPECT_EQ(r.fillOrigin, 2);
    EXPECT_FALSE(r.fillClockwise);
    EXPECT_EQ(r.color, glm::vec4(1, 0, 0, 0.5f));
    // 400x40 halves to 200x20, centred on (270, 480): 270 - 100 = 170 and 480 - 10 = 470.
    ExpectRect(r.rect, 170, 470, 200, 20, "bar");
    const UIDraw& d = draws[1];
    EXPECT_EQ(d.kind, UIDrawKind::Text);
    EXPECT_FLOAT_EQ(d.fontSize, 24.0f);
    EXPECT_EQ(d.align, TextAlign::UpperLeft);
    EXPECT_TRUE(d.bold);
    EXPECT_FALSE(d.wrap);

    // preserveAspect draws the icon square in the middle of its rectangle.
    img->preserveAspect = true;
    img->fillMethod = FillMethod::None;
    draws = Draws(w, 540, 960);
    // The square takes the shorter side, 20, and stays centred in the 200x20 bar: 270 - 10 = 260,
    // with the top still at 470.
    ExpectRect(draws[0].rect, 260, 470, 20, 20, "square icon");
    EXPECT_FLOAT_EQ(draws[0].fillAmount, 1.0f);
}

// The alphas of all enabled groups from the element upwards are multiplied with the graphic's own
// alpha. A group also affects the image on its own node.
TEST(UIDrawing, CanvasGroupAlphaMultipliesDownTheTree) {
    TestWorld w;
    Node* canvas = AddCanvas(w);
    Node* panel = AddElement(w, canvas, "Panel", {});
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Node* inner = AddElement(w, panel, "Inner", {});
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    inner->GetComponent<Image>()->color.a = 0.8f;

    auto draws = Draws(w, 540, 960);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_FLOAT_EQ(draws[0].color.a, 0.5f);
    // 0.8 from the image, times 0.5 from its own group, times 0.5 from the panel's group, is 0.2.
    EXPECT_FLOAT_EQ(draws[1].color.a, 0.2f);
    // A disabled group has no say.
    panel->GetComponent<CanvasGroup>()->SetEnabled(false);
    draws = Draws(w, 540, 960);
    EXPECT_FLOAT_EQ(draws[0].color.a, 1.0f);
    // With the panel's group out, only 0.8 * 0.5 = 0.4 remains.
    EXPECT_FLOAT_EQ(draws[1].color.a, 0.4f);
    // Fully transparent draws nothing.
    inner->GetComponent<CanvasGroup>()->alpha = 0.0f;
    // Only the panel is left. Its own group is still disabled, so it draws at full alpha.
    EXPECT_EQ(Draws(w, 540, 960).size(), 1u);
}

// AnimateProperty takes a name, a pointer to floats and their count. It returns false for a name
// the component doesn't have or a count that doesn't fit the property, so a caller can tell
// whether the value was taken.
TEST(UIAnimation, ImageTextAndRectPropertiesCanBeDriven) {
    TestWorld w;
    Node* canvas = AddCanvas(w);
    Node* e = AddElement(w, canvas, "E", {.size = {100, 100}});
    Image* img = e->GetComponent<Image>();
    img->fillMethod = FillMethod::Horizontal;
    img->color = {1, 1, 1, 0.5f};
    RectTransform* rt = e->GetComponent<RectTransform>();
    const float quarter = 0.25f;
    const float rgb[] = {0.2f, 0.4f, 0.6f};
    const float rgba[] = {0.1f, 0.2f, 0.3f, 0.9f};
    const float pos[] = {30.0f, -40.0f};
    const float size[] = {300.0f, 50.0f};
    const float y = 99.0f;

    EXPECT_TRUE(img->AnimateProperty("fillAmount", &quarter, 1));
    EXPECT_TRUE(img->AnimateProperty("color", rgb, 3));
    EXPECT_EQ(img->color, glm::vec4(0.2f, 0.4f, 0.6f, 0.5f)) << "three values keep the alpha";
    auto draws = Draws(w, 1080, 1920);
    // The count holds because the label is added to the canvas only after this frame is built.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].fillAmount, 0.25f);
    EXPECT_TRUE(img->AnimateProperty("color", rgba, 4));
    EXPECT_EQ(img->color, glm::vec4(0.1f, 0.2f, 0.3f, 0.9f));
    // Colour takes three or four values, so a count of two is refused.
    EXPECT_FALSE(img->AnimateProperty("color", rgb, 2));
    // A null pointer with a count of zero must be turned down without being read.
    EXPECT_FALSE(img->AnimateProperty("fillAmount", nullptr, 0));
    EXPECT_FALSE(img->AnimateProperty("anchoredPosition", pos, 2)) << "not an image property";

    EXPECT_TRUE(rt->AnimateProperty("anchoredPosition", pos, 2));
    EXPECT_TRUE(rt->AnimateProperty("sizeDelta", size, 2));
    // x is 540 + 30 - 300 / 2 = 420. Position y -40 is 40 further down the window, so y is 960 +
    // 40 - 50 / 2 = 975.
    ExpectRect(RectOf(e), 540 + 30 - 150, 960 + 40 - 25, 300, 50, "driven position and size");
    // The .y suffix drives one component alone, so x keeps the 30 set by the call before.
    EXPECT_TRUE(rt->AnimateProperty("anchoredPosition.y", &y, 1));
    EXPECT_FLOAT_EQ(rt->anchoredPosition.y, 99.0f);
    EXPECT_FLOAT_EQ(rt->anchoredPosition.x, 30.0f);
    EXPECT_FALSE(rt->AnimateProperty("anchoredPosition", pos, 1));
    // The extra letter shows that names must match in full and not just by their beginning.
    EXPECT_FALSE(rt->AnimateProperty("anchoredPositionZ", pos, 2));
    EXPECT_FALSE(rt->AnimateProperty("color", rgb, 3));

    Node* label = AddElement(w, canvas, "Label", {}, false);
    Text* t = label->AddComponent<Text>();
    EXPECT_TRUE(t->AnimateProperty("color", rgba, 4));
    EXPECT_EQ(t->color, glm::vec4(0.1f, 0.2f, 0.3f, 0.9f));
    EXPECT_FALSE(t->AnimateProperty("fillAmount", &quarter, 1));
}

}  // namespace

namespace {

// The grid overrides the cards' own 100x100 size and centred position, filling cells row by row in
// child order. No frame is stepped in this test, so changed grid fields must take effect by the
// time a rectangle is read.
TEST(GridLayout, PlacesActiveChildrenInRowsAndFitsItsHeight) {
    TestWorld w;
    w.engine.SetScreenSize(1080, 1920);
    Node* canvas = AddCanvas(w);
    // A container hanging from the top-left corner of the canvas.
    Node* box = AddElement(w, canvas, "Cards",
                           {.anchorMin = {0, 1},
                            .anchorMax = {0, 1},
                            .size = {650, 10},
                            .pos = {0, 0},
                            .pivot = {0, 1}},
                           false);
    auto* grid = box->AddComponent<GridLayoutGroup>();
    grid->cellSize = {200, 100};
    grid->spacing = {10, 20};
    // The order is left, right, top, bottom: the first cell lands at x 30 and y 40, and the fitted
    // height below includes 40 + 50.
    grid->padding = {30, 0, 40, 50};
    grid->constraintCount = 2;
    // With this on, the grid writes the container's sizeDelta.y itself, replacing the 10 given
    // above.
    grid->fitHeight = true;
    std::vector<Node*> cards;
    for (int i = 0; i < 6; ++i) cards.push_back(AddElement(w, box, "Card" + std::to_string(i), {}));
    cards[2]->SetActive(false);  // skipped: the others close up

    ExpectRect(RectOf(cards[0]), 30, 40, 200, 100, "first cell");
    // One column further is cell width plus spacing: 30 + 200 + 10 = 240. One row further is 100 +
    // 20, which gives y 160 and then 280.
    ExpectRect(RectOf(cards[1]), 240, 40, 200, 100, "second column");
    ExpectRect(RectOf(cards[3]), 30, 160, 200, 100, "second row takes the next active card");
    ExpectRect(RectOf(cards[5]), 30, 280, 200, 100, "third row");
    // Five active cards in two columns need three rows with two gaps between them: 40 + 50 + 300 +
    // 40 = 430.
    EXPECT_FLOAT_EQ(box->GetComponent<RectTransform>()->sizeDelta.y, 40 + 50 + 3 * 100 + 2 * 20);

    // As many columns as fit: (650 - 30 + 10) / 210 = 3.
    grid->constraintCount = 0;
    // The active cards are 0, 1, 3, 4 and 5, so card 3 is third in the first row: 30 + 2 * 210 =
    // 450.
    ExpectRect(RectOf(cards[3]), 450, 40, 200, 100, "third column");
    ExpectRect(RectOf(cards[4]), 30, 160, 200, 100, "wraps to the second row");
    EXPECT_EQ(grid->columns(), 3);
    EXPECT_FLOAT_EQ(box->GetComponent<RectTransform>()->sizeDelta.y, 40 + 50 + 2 * 100 + 20);

    // Cards keep their pivot, so a card pops about its own centre.
    cards[0]->SetLocalScale({0.5f, 0.5f, 1.0f});
    // The cell's centre is (130, 90), and half the size around it is 100x50 starting at (80, 65).
    // The grid sets the place but leaves the scale alone.
    ExpectRect(RectOf(cards[0]), 80, 65, 100, 50, "half-size card about its centre");
    // A card added later is placed with the others.
    Node* late = AddElement(w, box, "Late", {});
    // It is the sixth active card, so it fills the last place of the second row and the height
    // need not grow.
    ExpectRect(RectOf(late), 450, 160, 200, 100, "a late card joins the grid");
}

// Each row is centred by the width of the cards it actually holds, so a short last row starts
// further right than a full one.
TEST(GridLayout, CentredRowsSitInTheMiddle) {
    TestWorld w;
    w.engine.SetScreenSize(1080, 1920);
    Node* canvas = AddCanvas(w);
    Node* box = AddElement(w, canvas, "Orders",
                           {.anchorMin = {0, 1},
                            .anchorMax = {0, 1},
                            .size = {1000, 300},
                            .pos = {0, 0},
                            .pivot = {0, 1}},
                           false);
    auto* grid = box->AddComponent<GridLayoutGroup>();
    grid->cellSize = {200, 100};
    grid->spacing = {20, 10};
    // Six cards in four columns leave two for the last row, which starts at y = 100 + 10 = 110.
    grid->constraintCount = 4;
    grid->centerRows = true;
    std::vector<Node*> cards;
    for (int i = 0; i < 6; ++i) cards.push_back(AddElement(w, box, "Card" + std::to_string(i), {}));
    // Full row: 4 * 200 + 3 * 20 = 860 wide, (1000 - 860) / 2 = 70 from the left.
    ExpectRect(RectOf(cards[0]), 70, 0, 200, 100, "full row");
    // Last row of two: 420 wide, starts at 290.
    ExpectRect(RectOf(cards[4]), 290, 110, 200, 100, "short row centred");
    // The next column is 200 + 20 = 220 to the right of 290.
    ExpectRect(RectOf(cards[5]), 510, 110, 200, 100, "its second card");
}

// The grid fits the content's height to its rows and the scroll view takes its range from that
// height, so the two must agree without a frame being stepped in between.
TEST(GridLayout, GrowingContentScrollsInItsView) {
    TestWorld w;
    w.engine.SetScreenSize(1080, 1920);
    Node* canvas = AddCanvas(w);
    Node* view = AddElement(w, canvas, "Scroll", {.size = {400, 300}});
    // The content hangs from the top edge of the view, so its anchoredPosition.y is the distance
    // scrolled, with 0 at the top.
    Node* content = AddElement(w, view, "Content",
                               {.anchorMin = {0, 1},
                                .anchorMax = {1, 1},
                                .size = {0, 0},
                                .pos = {0, 0},
                                .pivot = {0.5f, 1}},
                               false);
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->cellSize = {400, 100};
    grid->constraintCount = 1;
    grid->fitHeight = true;
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = content->GetComponent<RectTransform>();
    for (int i = 0; i < 8; ++i) AddElement(w, content, "Row" + std::to_string(i), {});
    // 0 is the bottom end. Eight rows of 100 make 800, and less the 300 high view that leaves 500
    // to scroll.
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(content->GetComponent<RectTransform>()->anchoredPosition.y, 500.0f);
    // The view covers y 810 to 1110 in the window. Scrolled to the end, the last row fills 1010 to
    // 1110, so the point falls on child 7.
    EXPECT_EQ(UI(w).HitTest({540, 1100}), content->GetChild(7));
}

}  // namespace
