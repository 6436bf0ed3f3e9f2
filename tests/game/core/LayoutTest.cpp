// The shipped scene's screens at the window sizes the game supports, portrait from 360x640
// to 1080x1920 and landscape 960x540 and 1920x1080: every control a player needs is on
// screen and no two of them overlap, on the main menu, its "Quit Carhop?" question, the order
// screen and the quit popup.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "support/GameWorld.h"

namespace {
struct Size {
    int w, h;
};
const Size kSizes[] = {{360, 640}, {540, 960}, {720, 1280}, {1080, 1920}, {960, 540}, {1920, 1080}};

// Gives names such as 360x640. GoogleTest accepts only letters, digits and underscores in a
// parameter name, so the separator is an x and not a punctuation mark.
std::string Name(Size s) {
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}

// Loads the scene afresh for each test and window size, then offers helpers that measure controls
// by their path in the scene.
class Layout : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        // The size is set before the scene loads, so the load and the first frames already run at
        // the size under test. If the load fails, the ASSERT ends SetUp, GoogleTest skips the test
        // body, and gm is never used while null.
        g.w().engine.SetScreenSize(GetParam().w, GetParam().h);
        ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
        g.w().Step(3);
        gm = GameManager::instance;
    }

    // Window rectangle (x, y, w, h) of the node at path, which must be shown.
    glm::vec4 Rect(const std::string& path) {
        // A missing node is reported without stopping the test. The zero rectangle returned for it
        // then also fails the width check in ExpectApartAndOnScreen. A hidden node is reported
        // too, but its rectangle is still measured, so one run can show several faults at once.
        Node* n = g.w().scene->Find(path);
        EXPECT_NE(n, nullptr) << path;
        if (!n) return glm::vec4(0.0f);
        EXPECT_TRUE(n->activeInHierarchy()) << path << " is not shown";
        auto* rt = n->GetComponent<RectTransform>();
        return rt ? rt->WindowRect() : glm::vec4(0.0f);
    }

    // Each control lies inside the window and overlaps none of the others.
    void ExpectApartAndOnScreen(const std::vector<std::string>& paths) {
        const float W = static_cast<float>(GetParam().w), H = static_cast<float>(GetParam().h);
        std::vector<std::pair<std::string, glm::vec4>> rects;
        // All rectangles are measured before any are compared. No step runs in between, so they
        // belong to the same frame.
        for (const std::string& p : paths) rects.emplace_back(p, Rect(p));
        for (const auto& [path, r] : rects) {
            EXPECT_GT(r.z, 0.0f) << path;
            // In these vectors z is the width and w the height. Half a pixel of slack absorbs
            // rounding: in a 360 wide window a control ending at 360.4 passes and one ending at
            // 360.6 fails.
            EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.z <= W + 0.5f &&
                        r.y + r.w <= H + 0.5f)
                << path << " is off screen: " << r.x << ", " << r.y << " " << r.z << "x" << r.w;
        }
        // Starting j at i + 1 compares each pair once and never a control with itself, so four
        // controls make six comparisons.
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const glm::vec4 a = rects[i].second, b = rects[j].second;
                // Two rectangles are apart when one ends before the other begins on at least one
                // axis. The slack lets neighbours touch: if a ends at x 110, a b starting at 109.6
                // counts as apart, while one starting at 109 must be separated vertically instead.
                const bool apart = a.x + a.z <= b.x + 0.5f || b.x + b.z <= a.x + 0.5f ||
                                   a.y + a.w <= b.y + 0.5f || b.y + b.w <= a.y + 0.5f;
                EXPECT_TRUE(apart) << rects[i].first << " overlaps " << rects[j].first;
            }
    }

    // The null check comes first because a handle may have no node, and the second half
    // dereferences it.
    bool Shown(const Handle<Node>& h) { return h.Get() && h->activeInHierarchy(); }

    GameWorld g;
    GameManager* gm = nullptr;
};
}  // namespace

TEST_P(Layout, MainMenuOrderScreenAndQuitPopupHold) {
    ExpectApartAndOnScreen({"UI/MainMenu/Title/Name", "UI/MainMenu/Title/Tagline",
                            "UI/MainMenu/LevelBar", "UI/MainMenu/PlayBtn",
                            "UI/MainMenu/BottomBtns/SettingsBack",
                            "UI/MainMenu/BottomBtns/RecipeBack", "UI/CoinBar"});

    gm->GoBack();  // the back key on the main menu: "Quit Carhop?"
    g.w().StepSeconds(0.5f);
    ExpectApartAndOnScreen({"UI/QuitAppPopup/Panel/Title", "UI/QuitAppPopup/Panel/Body",
                            "UI/QuitAppPopup/Panel/StayBtn", "UI/QuitAppPopup/Panel/QuitBtn"});
    // The same call that opened the question now dismisses it. The ASSERT below makes sure it is
    // gone before Play is pressed, so a popup still open is not mistaken for a fault of the order
    // screen.
    gm->GoBack();
    g.w().StepSeconds(0.6f);
    ASSERT_FALSE(gm->QuitAppPopupOpen());

    gm->PlayBtnPressed();
    // The wait ends as soon as the back panel is shown. The limit of 600 steps makes a level that
    // never starts fail here instead of hanging the run.
    ASSERT_TRUE(g.w().StepUntil([&] { return Shown(gm->general.backPanel); }, 60 * 10));
    g.w().StepSeconds(0.5f);
    ExpectApartAndOnScreen({"UI/BackPanel/BackBtn", "UI/OrderScreen/OrderCanvas/Header",
                            "UI/OrderScreen/OrderCanvas/MenuPanel",
                            "UI/OrderScreen/OrderCanvas/NextBtn"});
    // The header's own parts go in a separate call. Listed together with Header they would be
    // reported as overlapping it, because a parent contains its children.
    ExpectApartAndOnScreen({"UI/OrderScreen/OrderCanvas/Header/Title",
                            "UI/OrderScreen/OrderCanvas/Header/DishCount",
                            "UI/OrderScreen/OrderCanvas/Header/Orders"});

    gm->BackBtnPressed();
    g.w().StepSeconds(0.5f);
    ExpectApartAndOnScreen({"UI/QuitPopup/Panel/Title", "UI/QuitPopup/Panel/Body",
                            "UI/QuitPopup/Panel/StayBtn", "UI/QuitPopup/Panel/LeaveBtn"});
    // A single path forms no pairs, so this call checks only that the whole panel is inside the
    // window.
    ExpectApartAndOnScreen({"UI/QuitPopup/Panel"});
}

// Every TEST_P of the fixture runs once per size, including the one defined further down, because
// GoogleTest expands the parameters when the program starts. Two tests at six sizes make twelve
// runs.
INSTANTIATE_TEST_SUITE_P(Sizes, Layout, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return Name(info.param); });

TEST_P(Layout, LevelCompleteRecipeBookAndNotEnoughHold) {
    // The recipe book and the level-complete screen share UI/WinPopup/Panel. This first half
    // measures the RecipeOnly parts with the shared side bar and list, the second half the WinOnly
    // parts.
    gm->ReciepyBtnClicked();
    g.w().StepSeconds(1.5f);
    ExpectApartAndOnScreen({"UI/WinPopup/Panel"});
    ExpectApartAndOnScreen({"UI/WinPopup/Panel/RecipeOnly/Title",
                            "UI/WinPopup/Panel/RecipeOnly/Hint",
                            "UI/WinPopup/Panel/RecipeOnly/Legend", "UI/WinPopup/Panel/SideBar",
                            "UI/WinPopup/Panel/List", "UI/WinPopup/Panel/CloseBtn", "UI/CoinBar"});
    // Leaves the recipe book before the same panel is opened again in its other form.
    gm->GoBack();
    g.w().StepSeconds(1.0f);

    // Writing the saved level directly stands in for playing up to it. It has to come before
    // EnableGameWin so that the screen is built from this value.
    g.prefs().SetInt("HighestLevel", 2);
    gm->EnableGameWin();
    g.w().StepSeconds(1.5f);
    ExpectApartAndOnScreen(
        {"UI/WinPopup/Panel/WinOnly/Title", "UI/WinPopup/Panel/WinOnly/LevelLine",
         "UI/WinPopup/Panel/WinOnly/Coins", "UI/WinPopup/Panel/WinOnly/RewardBtn",
         "UI/WinPopup/Panel/WinOnly/Taste", "UI/WinPopup/Panel/WinOnly/Speed",
         "UI/WinPopup/Panel/WinOnly/Service", "UI/WinPopup/Panel/SideBar", "UI/WinPopup/Panel/List",
         "UI/WinPopup/Panel/WinOnly/UnlockHint", "UI/CoinBar"});
    // The recipe due at level 3 with coins short: the not-enough popup.
    GameManager::SetCoinsCount(0);
    Node* list = g.w().scene->Find("UI/WinPopup/Panel/List/Content");
    // Only rows with a visible BuyBtn and an active Arrow are clicked, and rows without a BuyBtn
    // are passed over. If no row qualifies nothing is clicked, and the popup checks below fail
    // because the popup is not shown.
    for (std::size_t i = 0; i < list->childCount(); ++i) {
        Node* buy = list->GetChild(i)->Find("BuyBtn");
        if (buy && buy->activeInHierarchy() && list->GetChild(i)->Find("Arrow")->activeSelf()) {
            ASSERT_TRUE(Input::ClickNode(buy));
        }
    }
    g.w().StepSeconds(1.0f);
    ExpectApartAndOnScreen({"UI/NotEnoughPopup/Panel/Title", "UI/NotEnoughPopup/Panel/Body",
                            "UI/NotEnoughPopup/Panel/AdsBtn", "UI/NotEnoughPopup/Panel/ReplayBtn",
                            "UI/NotEnoughPopup/Panel/CloseBtn"});
}
