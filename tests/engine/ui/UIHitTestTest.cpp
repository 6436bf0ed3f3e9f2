// Which element the pointer is over: draw order, activity, raycast targets, canvas groups
// and scroll-view clipping.
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

using namespace uitest;

namespace {

const glm::vec2 kCentre{270, 480};  // of a 540x960 window

TEST(UIHitTest, TopMostLiveRaycastTargetWins) {
    TestWorld w;
    Node* canvas = AddCanvas(w);
    Node* back = AddElement(w, canvas, "Back", {.size = {400, 400}});
    Node* child = AddElement(w, back, "Child", {.size = {100, 100}});
    Node* front = AddElement(w, canvas, "Front", {.size = {200, 200}});
    UISystem& ui = UI(w);

    EXPECT_EQ(ui.HitTest(kCentre), front) << "the later sibling draws on top";
    EXPECT_EQ(ui.HitTest(kCentre + glm::vec2(80, 0)), back) << "outside the front one";
    EXPECT_EQ(ui.HitTest({5, 5}), nullptr);

    front->SetActive(false);
    EXPECT_EQ(ui.HitTest(kCentre), child) << "a child draws over its parent";
    child->GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(ui.HitTest(kCentre), back) << "a disabled image catches nothing";
    child->GetComponent<Image>()->SetEnabled(true);
    child->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(ui.HitTest(kCentre), back);
    child->GetComponent<Image>()->raycastTarget = true;

    // A text is no target unless asked; transparency does not matter.
    front->SetActive(true);
    front->GetComponent<Image>()->SetEnabled(false);
    Text* label = front->AddComponent<Text>();
    label->text = "Play";
    EXPECT_EQ(ui.HitTest(kCentre), child);
    label->raycastTarget = true;
    EXPECT_EQ(ui.HitTest(kCentre), front);
    label->color.a = 0.0f;
    EXPECT_EQ(ui.HitTest(kCentre), front);

    // Deactivating the parent hides the whole subtree.
    front->SetActive(false);
    back->SetActive(false);
    EXPECT_EQ(ui.HitTest(kCentre), nullptr);
    EXPECT_EQ(ui.HitTest({NAN, 3.0f}), nullptr);
}

TEST(UIHitTest, HigherCanvasWinsWhateverTheEnableOrder) {
    TestWorld w;
    Node* popupCanvas = AddCanvas(w, "Popups", 10);
    Node* hudCanvas = AddCanvas(w, "Hud", 0);
    Node* popup = AddElement(w, popupCanvas, "Popup", {.size = {300, 300}});
    Node* hud = AddElement(w, hudCanvas, "HudButton", {.size = {300, 300}});
    UISystem& ui = UI(w);
    EXPECT_EQ(ui.HitTest(kCentre), popup);
    popupCanvas->GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(ui.HitTest(kCentre), hud);
    // Equal orders: the one enabled later is on top.
    popupCanvas->GetComponent<Canvas>()->sortingOrder = 0;
    EXPECT_EQ(ui.HitTest(kCentre), hud);
    popupCanvas->SetActive(false);
    popupCanvas->SetActive(true);
    EXPECT_EQ(ui.HitTest(kCentre), popup);
}

TEST(UIHitTest, CanvasGroupThatDoesNotBlockLetsHitsThrough) {
    TestWorld w;
    Node* canvas = AddCanvas(w);
    Node* below = AddElement(w, canvas, "Below", {.size = {300, 300}});
    Node* overlay = AddElement(w, canvas, "Overlay", {.size = {500, 500}});
    Node* overlayChild = AddElement(w, overlay, "OverlayChild", {.size = {50, 50}});
    CanvasGroup* g = overlay->AddComponent<CanvasGroup>();
    UISystem& ui = UI(w);
    EXPECT_EQ(ui.HitTest(kCentre), overlayChild);
    g->blocksRaycasts = false;
    EXPECT_EQ(ui.HitTest(kCentre), below);
    EXPECT_EQ(ui.HitTest({30, 480}), nullptr);
    g->alpha = 0.0f;
    g->blocksRaycasts = true;
    EXPECT_EQ(ui.HitTest(kCentre), overlayChild) << "an invisible group still blocks, as asked";
}

// A scroll view 400x300 in the middle with a tall content of rows.
struct ScrollFixture {
    TestWorld w;
    Node* canvas = nullptr;
    Node* view = nullptr;
    Node* content = nullptr;
    std::vector<Node*> rows;
    ScrollRect* scroll = nullptr;

    ScrollFixture() {
        w.engine.SetScreenSize(1080, 1920);
        canvas = AddCanvas(w);
        view = AddElement(w, canvas, "Scroll", {.size = {400, 300}});
        content = AddElement(w, view, "Content",
                             {.anchorMin = {0, 1},
                              .anchorMax = {1, 1},
                              .size = {0, 1000},
                              .pos = {0, 0},
                              .pivot = {0.5f, 1}},
                             false);
        for (int i = 0; i < 10; ++i)
            rows.push_back(AddElement(w, content, "Row" + std::to_string(i),
                                      {.anchorMin = {0, 1},
                                       .anchorMax = {1, 1},
                                       .size = {0, 100},
                                       .pos = {0, -100.0f * i},
                                       .pivot = {0.5f, 1}}));
        scroll = view->AddComponent<ScrollRect>();
        scroll->content = content->GetComponent<RectTransform>();
    }
};

TEST(UIHitTest, ScrollViewportClipsDrawsAndHits) {
    ScrollFixture f;
    UISystem& ui = UI(f.w);
    // The viewport spans y 810..1110 in the window; rows 0..2 show, row 3 is outside.
    EXPECT_EQ(ui.HitTest({540, 820}), f.rows[0]);
    EXPECT_EQ(ui.HitTest({540, 1100}), f.rows[2]);
    EXPECT_EQ(ui.HitTest({540, 1150}), nullptr) << "row 3 lies below the viewport";
    glm::vec4 r3 = RectOf(f.rows[3]);
    EXPECT_NEAR(r3.y, 1110.0f, 0.01f);

    // The viewport and the three rows in it; rows wholly outside it are not sent at all.
    auto draws = Draws(f.w, 1080, 1920);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_LT(draws[0].clip.z, 0.0f) << "the viewport itself is not clipped";
    for (std::size_t i = 1; i < draws.size(); ++i) {
        EXPECT_NEAR(draws[i].clip.x, 340.0f, 0.01f);
        EXPECT_NEAR(draws[i].clip.y, 810.0f, 0.01f);
        EXPECT_NEAR(draws[i].clip.z, 400.0f, 0.01f);
        EXPECT_NEAR(draws[i].clip.w, 300.0f, 0.01f);
    }

    // Scrolled to the bottom, the last rows catch hits and the first do not.
    f.scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_EQ(ui.HitTest({540, 1100}), f.rows[9]);
    EXPECT_EQ(ui.HitTest({540, 820}), f.rows[7]);
    // Without the scroll view nothing is clipped any more.
    f.scroll->SetEnabled(false);
    EXPECT_EQ(ui.HitTest({540, 700}), f.rows[5]);
}

}  // namespace
