// The shipped game, started as a returning player sees it (the banner strip at the bottom), at
// the window sizes the game supports: portrait 360x640 to 1080x1920, landscape 960x540 and
// 1920x1080, and the fullscreen sizes of common monitors, 1280x1024 and 2560x1440. On the main
// menu and its popups, the order screen and its quit popup, the level-complete popup and the
// recipe book, each control and text a player needs is whole inside the window and its scroll
// view, covered by nothing drawn over it (the banner and the medium rectangle included), and
// apart from the others.
//
// Index: fixture and checks · menu and its popups · order screen · level complete and recipe
// book
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "app/Autoplay.h"
#include "engine/camera/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/GameManager.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/kitchen/SlotIngConfig.h"
#include "game/presentation/CameraController.h"
#include "game/progression/WinPopupHandler.h"
#include "game/serving/CashHandler.h"
#include "services/LoadingSceneFixture.h"
#include "support/ScreenCheck.h"

// --- fixture and checks ---------------------------------------------------------------------
namespace {
struct Size {
    int w, h;
};
const Size kSizes[] = {{360, 640}, {540, 960},   {720, 1280},  {1080, 1920},
                       {960, 540}, {1920, 1080}, {1280, 1024}, {2560, 1440}};

// Gives names such as 360x640. GoogleTest accepts only letters, digits and underscores in a
// parameter name, so the separator is an x and not a punctuation mark.
std::string Name(Size s) {
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}

class Layout : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        s.Returning();
        s.w().engine.SetScreenSize(GetParam().w, GetParam().h);
        ASSERT_TRUE(s.Load()) << s.w().lastError;
        ASSERT_TRUE(s.RunToGame());
        gm = GameManager::instance;
        ASSERT_TRUE(s.w().StepUntil([] { return AdsHandler::Instance->bannerOnScreen; }, 600));
        s.w().StepSeconds(0.5f);
        banner = s.View()->banner.root.Get();
        ASSERT_TRUE(banner && banner->activeInHierarchy());
    }

    bool Shown(const std::string& path) {
        Node* n = s.Find(path);
        return n && n->activeInHierarchy();
    }
    void Click(const std::string& path) {
        Node* n = s.Find(path);
        ASSERT_TRUE(n && Input::ClickNode(n)) << path;
        s.w().Step(2);
    }

    // A full-screen ad that came up on the way (the game-win or pause interstitial) is closed
    // as a player closes it, once its close button shows.
    void CloseAds() {
        HouseAdsView* v = s.View();
        for (const HouseAdsView::Card* c : {&v->interstitial, &v->appOpen}) {
            Node* root = c->root.Get();
            if (!root || !root->activeInHierarchy()) continue;
            Node* close = c->closeBtn->node();
            ASSERT_TRUE(s.w().StepUntil([&] { return close->activeInHierarchy(); }, 60 * 5));
            ASSERT_TRUE(Input::ClickNode(close));
            s.w().StepSeconds(0.5f);
        }
    }

    // Each element whole and uncovered, and no two of them overlapping.
    void ExpectWhole(const std::string& screen, const std::vector<std::string>& paths) {
        std::vector<Node*> nodes;
        for (const std::string& p : paths) nodes.push_back(s.Find(p));
        ExpectWhole(screen, nodes, paths);
    }
    void ExpectWhole(const std::string& screen, const std::vector<Node*>& nodes,
                     std::vector<std::string> paths = {}) {
        CloseAds();
        const auto all = screen_check::DrawnNow();
        std::vector<std::pair<std::string, glm::vec4>> rects;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            Node* n = nodes[i];
            const std::string p = i < paths.size() ? paths[i] : n ? n->Path() : "(none)";
            for (const std::string& f : screen_check::Faults(all, n, p))
                ADD_FAILURE() << screen << ": " << f;
            auto* rt = n ? n->GetComponent<RectTransform>() : nullptr;
            if (rt) rects.emplace_back(p, rt->WindowRect());
        }
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const glm::vec4 a = rects[i].second, b = rects[j].second;
                const bool apart = a.x + a.z <= b.x + 0.5f || b.x + b.z <= a.x + 0.5f ||
                                   a.y + a.w <= b.y + 0.5f || b.y + b.w <= a.y + 0.5f;
                EXPECT_TRUE(apart)
                    << screen << ": " << rects[i].first << " overlaps " << rects[j].first;
            }
    }

    // The window less the banner strip: where the scene's objects must show.
    glm::vec4 Free() const {
        const glm::vec4 strip = banner->GetComponent<RectTransform>()->WindowRect();
        return {0.0f, 0.0f, static_cast<float>(GetParam().w), strip.y};
    }

    LoadingScene s;
    GameManager* gm = nullptr;
    Node* banner = nullptr;
};

const std::string UI = "/UI/";
}  // namespace

// Every TEST_P of the fixture runs once per size, including the one defined further down, because
// GoogleTest expands the parameters when the program starts. Two tests at six sizes make twelve
// runs.
INSTANTIATE_TEST_SUITE_P(Sizes, Layout, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return Name(info.param); });

// --- menu and its popups ----------------------------------------------------------------------
TEST_P(Layout, MainMenuSettingsAndQuitHold) {
    ExpectWhole("main menu", {UI + "MainMenu/Title/Name", UI + "MainMenu/Title/Tagline",
                              UI + "MainMenu/LevelBar", UI + "MainMenu/PlayBtn",
                              UI + "MainMenu/BottomBtns/SettingsBack",
                              UI + "MainMenu/BottomBtns/RecipeBack", UI + "CoinBar"});

    Click(UI + "MainMenu/BottomBtns/SettingsBack/SettingsBtn");
    s.w().StepSeconds(0.5f);
    ExpectWhole("settings",
                {UI + "SettingPopup/Panel/Title", UI + "SettingPopup/Panel/SoundRow",
                 UI + "SettingPopup/Panel/MusicRow", UI + "SettingPopup/Panel/PrivacyBtn",
                 UI + "SettingPopup/Panel/CloseBtn"});
    Click(UI + "SettingPopup/Panel/CloseBtn");
    s.w().StepSeconds(1.0f);
    ASSERT_FALSE(Shown(UI + "SettingPopup"));

    Input::InjectKey(KeyCode::Escape);  // the back key on the main menu: "Quit Carhop?"
    s.w().StepSeconds(0.5f);
    ExpectWhole("quit the game",
                {UI + "QuitAppPopup/Panel/Title", UI + "QuitAppPopup/Panel/Body",
                 UI + "QuitAppPopup/Panel/StayBtn", UI + "QuitAppPopup/Panel/QuitBtn"});
}

// --- order screen -----------------------------------------------------------------------------
TEST_P(Layout, OrderScreenAndQuitPopupHold) {
    Click(UI + "MainMenu/PlayBtn");
    ASSERT_TRUE(s.w().StepUntil([&] { return Shown(UI + "BackPanel/BackBtn"); }, 60 * 10));
    s.w().StepSeconds(0.5f);
    const std::string oc = UI + "OrderScreen/OrderCanvas/";
    // The first menu card, whose + and - the first dish line needs.
    Node* content = s.Find(oc + "MenuPanel/Scroll/Content");
    ASSERT_TRUE(content);
    Node* card = nullptr;
    for (std::size_t i = 0; i < content->childCount() && !card; ++i)
        if (content->GetChild(i)->activeSelf()) card = content->GetChild(i);
    ASSERT_TRUE(card);
    std::vector<Node*> shown;
    for (const char* p :
         {"BackPanel/BackBtn", "OrderScreen/OrderCanvas/Header/Title",
          "OrderScreen/OrderCanvas/Header/DishCount", "OrderScreen/OrderCanvas/Header/Orders",
          "OrderScreen/OrderCanvas/MenuPanel/Title", "OrderScreen/OrderCanvas/NextBtn"})
        shown.push_back(s.Find(UI + p));
    for (const char* p : {"Minus", "Plus", "Amount", "Name"}) shown.push_back(card->Find(p));
    ExpectWhole("order screen", shown);

    Click(UI + "BackPanel/BackBtn");
    s.w().StepSeconds(0.5f);
    ExpectWhole("leave the customer",
                {UI + "QuitPopup/Panel/Title", UI + "QuitPopup/Panel/Body",
                 UI + "QuitPopup/Panel/StayBtn", UI + "QuitPopup/Panel/LeaveBtn"});
}

// --- level complete and recipe book -------------------------------------------------------------
TEST_P(Layout, LevelCompleteHoldsBeforeAndAfterTheUnlock) {
    const std::string wp = UI + "WinPopup/Panel/";
    s.g.prefs().SetInt("HighestLevel", 2);
    gm->EnableGameWin();  // what a paid order ends in
    s.w().StepSeconds(1.5f);
    ExpectWhole("level complete",
                {wp + "WinOnly/Title", wp + "WinOnly/LevelLine", wp + "WinOnly/Coins",
                 wp + "WinOnly/RewardBtn", wp + "WinOnly/Taste", wp + "WinOnly/Speed",
                 wp + "WinOnly/Service", wp + "SideBar", wp + "List", wp + "WinOnly/UnlockHint",
                 UI + "CoinBar"});
    // The recipe the next level needs, bought with its arrow: Continue shows.
    Node* list = s.Find(wp + "List/Content");
    for (std::size_t i = 0; i < list->childCount(); ++i) {
        Node* row = list->GetChild(i);
        Node* buy = row->Find("BuyBtn");
        if (row->activeSelf() && buy && buy->activeInHierarchy() &&
            row->Find("Arrow")->activeSelf()) {
            ASSERT_TRUE(Input::ClickNode(buy));
        }
    }
    s.w().StepSeconds(1.0f);
    ASSERT_TRUE(Shown(wp + "ContinueBtn"));
    ExpectWhole("level complete, unlocked",
                {wp + "WinOnly/Coins", wp + "WinOnly/RewardBtn", wp + "SideBar", wp + "List",
                 wp + "ContinueBtn", UI + "CoinBar"});
}

TEST_P(Layout, RecipeBookKeepsEveryRowClearAndOpensEachTabAtTheTop) {
    const std::string wp = UI + "WinPopup/Panel/";
    Click(UI + "MainMenu/BottomBtns/RecipeBack/RecipeBtn");
    s.w().StepSeconds(1.5f);
    ExpectWhole("recipe book",
                {wp + "RecipeOnly/Title", wp + "RecipeOnly/Hint", wp + "RecipeOnly/Legend",
                 wp + "SideBar", wp + "List", wp + "CloseBtn", UI + "CoinBar"});
    // Scrolled to the end, the last row shows whole and nothing floats over it.
    auto* scroll = s.Find(wp + "List")->GetComponent<ScrollRect>();
    Node* content = s.Find(wp + "List/Content");
    auto lastRow = [&] {
        Node* last = nullptr;
        for (std::size_t i = 0; i < content->childCount(); ++i)
            if (content->GetChild(i)->activeSelf()) last = content->GetChild(i);
        return std::vector<Node*>{last};
    };
    auto firstRow = [&] {
        for (std::size_t i = 0; i < content->childCount(); ++i)
            if (content->GetChild(i)->activeSelf()) return std::vector<Node*>{content->GetChild(i)};
        return std::vector<Node*>{nullptr};
    };
    const glm::vec4 view = s.Find(wp + "List")->GetComponent<RectTransform>()->WindowRect();
    for (int i = 0; i < 8; ++i) {  // a finger's flicks up the list
        Input::InjectPointer(PointerPhase::Down, {view.x + view.z / 2, view.y + view.w * 0.8f});
        for (int k = 1; k <= 10; ++k) {
            Input::InjectPointer(PointerPhase::Move,
                                 {view.x + view.z / 2, view.y + view.w * (0.8f - 0.06f * k)});
            s.w().Step();
        }
        Input::InjectPointer(PointerPhase::Up, {view.x + view.z / 2, view.y + view.w * 0.2f});
        s.w().StepSeconds(0.3f);
    }
    ASSERT_NE(scroll, nullptr);
    ExpectWhole("recipe book, scrolled to the end", {lastRow()});
    // Another dish's tab opens at its first recipe.
    Click(wp + "SideBar/PizzaBtn");
    s.w().StepSeconds(0.3f);
    ExpectWhole("recipe book, pizza tab", {firstRow()});
}
