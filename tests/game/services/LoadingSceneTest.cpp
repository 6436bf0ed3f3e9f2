/*
 * Takes the shipped loading scene from a first or later start into the game and checks the gates
 * on the way. The saved policy acceptance lets the bar fill, and the full bar lets the game scene
 * in. Beside that, the consent answer and the network decide whether the ad service starts, and
 * neither may keep the game from loading. The gates pass their state through Prefs, so a test that
 * plays a returning player writes the keys before loading. The last test loads each shipped scene
 * and plays a whole round to see that no ad switch gets saved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/system/Application.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/presentation/PluginsIdSetter.h"
#include "game/presentation/PrivacyPolicyScript.h"
#include "services/LoadingSceneFixture.h"

namespace {
// Looks the bar up on each call without a null check, so it works only while the shipped loading
// scene is loaded. The hand-built loader scene keeps its image at another path and reads it
// directly.
float Fill(LoadingScene& s) {
    return s.Find("/UI/Bar/Fill")->GetComponent<Image>()->fillAmount;
}
// Looked up anew for each tap, since the popup is destroyed shortly after the acceptance and a
// kept pointer would dangle.
Node* Accept(LoadingScene& s) {
    return s.Find("/UI/PrivacyPolicy/Panel/AcceptBtn");
}
}  // namespace

TEST(LoadingScene, FirstStartHoldsTheGameUntilThePolicyIsAcceptedThenFillsTheBar) {
    LoadingScene s;
    ASSERT_TRUE(s.Load());
    s.w().Step();
    Node* popup = s.Find("/UI/PrivacyPolicy");
    ASSERT_TRUE(popup && popup->activeSelf()) << "first start: the policy is shown";
    EXPECT_TRUE(s.w().log.Contains("t1"));
    EXPECT_TRUE(s.w().log.Contains("setting p ptrue"));
    EXPECT_TRUE(Application::keepScreenAwake());
    EXPECT_EQ(Prefs::Shared().GetString(SharedPref::packageURL),
              PluginsIdSetter::Instance->packageURL);

    // A tap inside the first 0.56 s does nothing.
    s.w().StepSeconds(0.3f);
    // The click itself reaches the button, so this assertion holds; it is the handler that must
    // ignore the tap, which the unsaved key shows.
    ASSERT_TRUE(Input::ClickNode(Accept(s)));
    s.w().Step();
    EXPECT_NE(Prefs::Shared().GetString("ppAccepted"), "true");
    // At 0.2 a second, five seconds would fill the whole bar, so a value of exactly zero shows
    // that filling has not begun.
    s.w().StepSeconds(5.0f);
    EXPECT_EQ(Fill(s), 0.0f) << "the bar waits for the acceptance";
    EXPECT_EQ(GameManager::instance, nullptr) << "the game scene is never let in before";

    ASSERT_TRUE(Input::ClickNode(Accept(s)));
    s.w().Step();
    // One tap saves all three keys.
    for (const char* key : {"ppShown", "ppAccepted", "PolicyPopupApear"})
        EXPECT_EQ(Prefs::Shared().GetString(key), "true") << key;
    s.w().StepSeconds(0.6f);
    EXPECT_EQ(s.Find("/UI/PrivacyPolicy"), nullptr) << "the popup is gone after 0.5 s";
    EXPECT_GT(Fill(s), 0.0f);
    // About 0.6 + 3.5 = 4.1 s after the acceptance the bar stands near 0.82. The remaining 0.18
    // needs about 0.9 s, well inside the 3 s allowed for reaching the game.
    s.w().StepSeconds(3.5f);
    EXPECT_LT(Fill(s), 1.0f) << "0.2 of the bar a second";
    EXPECT_EQ(GameManager::instance, nullptr);
    ASSERT_TRUE(s.RunToGame(3.0f));
    EXPECT_NE(AdsHandler::Instance, nullptr) << "the ad controller came along";
    EXPECT_NE(PluginsIdSetter::Instance, nullptr);
}

TEST(LoadingScene, LaterStartsSkipThePanelAndFillFromTheSecondFrame) {
    LoadingScene s;
    s.Returning();
    ASSERT_TRUE(s.Load());
    s.w().Step();
    EXPECT_FALSE(s.Find("/UI/PrivacyPolicy")->activeSelf());
    // The bar is checked after a second frame, the first one on which it has to move.
    s.w().Step();
    EXPECT_GT(Fill(s), 0.0f);
    // A full bar takes 1 / 0.2 = 5 s, so 6 s leaves a little room for the scene change.
    EXPECT_TRUE(s.RunToGame(6.0f));
}

TEST(LoadingScene, ALoaderWithoutAPanelStillWaitsForTheAcceptance) {
    LoadingScene s;
    // The smallest scene that can load the game: a bar and the loader pointing at it by path, with
    // no policy panel for it to show.
    ASSERT_TRUE(s.w().LoadSceneText(R"({ "name": "L", "nodes": [
        { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ],
          "children": [ { "name": "Bar", "components": [ { "type": "RectTransform" },
                                                          { "type": "Image" } ] } ] },
        { "name": "Loader", "components": [ { "type": "test2", "loadingBar": "/UI/Bar" } ] } ] })"));
    // The fixture's Load normally sets this, but the scene text is loaded directly here.
    if (auto* sm = Engine::Get().GetSystem<SceneManager>()) sm->SetDeterministic(true);
    Image* bar = s.Find("/UI/Bar")->GetComponent<Image>();
    s.w().StepSeconds(4.0f);
    EXPECT_EQ(GameManager::instance, nullptr);
    EXPECT_TRUE(s.w().log.Contains("t1"));
    EXPECT_FALSE(s.w().log.Contains("setting p ptrue")) << "no panel, nothing set";
    // Saving the key by hand stands in for the tap. It comes four seconds into the run, so the
    // loader must keep looking at the key rather than read it once at the start.
    Prefs::Shared().SetString("ppAccepted", "true");
    s.w().StepSeconds(2.0f);
    // Two seconds at 0.2 a second give about 0.4; the lower bound leaves room for a few frames of
    // delay.
    EXPECT_GT(bar->fillAmount, 0.3f);
    EXPECT_TRUE(s.RunToGame(5.0f));
}

TEST(LoadingScene, ASecondSettingsHolderDestroysItselfAndTheFirstKeepsItsValues) {
    LoadingScene s;
    // The three slots take the scene's name and the two addresses. Both scenes call their node
    // Ids, so the lookup at the end can tell whether the second scene still has its own.
    const char* scene = R"({ "name": "%s", "nodes": [ { "name": "Ids", "components": [
        { "type": "PluginsIdSetter", "packageURL": "https://example.org/%s",
          "privacyLink": "https://example.org/%s/privacy" } ] } ] })";
    char first[512], second[512];
    std::snprintf(first, sizeof first, scene, "A", "a", "a");
    std::snprintf(second, sizeof second, scene, "B", "b", "b");
    ASSERT_TRUE(s.w().LoadSceneText(first));
    // Read before any step: the holder has to register itself while its scene loads.
    PluginsIdSetter* kept = PluginsIdSetter::Instance;
    ASSERT_NE(kept, nullptr);
    ASSERT_TRUE(s.w().LoadSceneText(second));
    // The copy is looked for only after a frame has passed, which gives its destruction time to
    // take effect.
    s.w().Step();
    EXPECT_EQ(PluginsIdSetter::Instance, kept);
    EXPECT_EQ(kept->packageURL, "https://example.org/a");
    EXPECT_EQ(Prefs::Shared().GetString(SharedPref::packageURL), "https://example.org/a");
    // Only the active scene is searched. The first holder outlived its own scene and is not under
    // this root, so finding nothing means that the copy went.
    EXPECT_EQ(Engine::Get().ActiveScene()->Root()->Find("Ids"), nullptr) << "the copy is gone";
}

TEST(LoadingScene, ThePolicyLinkOpensThePrivacyAddress) {
    LoadingScene s;
    ASSERT_TRUE(s.Load());
    s.w().StepSeconds(0.7f);
    ASSERT_TRUE(Input::ClickNode(s.Find("/UI/PrivacyPolicy/Panel/PolicyLink")));
    s.w().Step();
    // Asserted, not just expected, because the next line reads the first entry.
    ASSERT_EQ(s.house.url->opened.size(), 1u);
    EXPECT_EQ(s.house.url->opened[0], PluginsIdSetter::Instance->privacyLink);
}

TEST(HouseServicesOnLoad, TheConsentFormGatesTheAdsAndTheBannerLiftsTheMenu) {
    LoadingScene s;
    ASSERT_TRUE(s.Load());
    // Waits past the 0.56 s in which a tap on the accept button is ignored.
    s.w().StepSeconds(0.7f);
    ASSERT_TRUE(Input::ClickNode(Accept(s)));
    s.w().Step(3);
    Node* form = s.Find("/AdsHandler/AdsCanvas/ConsentForm/Form");
    ASSERT_TRUE(form->activeSelf()) << "our consent form asks first";
    EXPECT_FALSE(s.house.ads->Initialised());
    EXPECT_FALSE(s.Find("/AdsHandler/AdsCanvas/HouseAds")->activeSelf());
    ASSERT_TRUE(Input::ClickNode(form->FindDeep("AcceptBtn")));
    s.w().Step(2);
    EXPECT_TRUE(s.house.ads->Initialised());
    EXPECT_TRUE(s.house.crash->fatal);
    ASSERT_TRUE(s.RunToGame());
    s.w().Step(3);
    Node* banner = s.View()->banner.root.Get();
    EXPECT_TRUE(banner->activeSelf());
    Node* btns = GameManager::instance->general.menuBottomBtns.Get();
    // The lifted buttons clear the strip.
    glm::vec4 strip, buttons;
    ASSERT_TRUE(banner->GetComponent<RectTransform>()->WindowRect(strip));
    ASSERT_TRUE(btns->GetComponent<RectTransform>()->WindowRect(buttons));
    // The rectangles hold x, y, width and height with y growing downwards, so y + w is the lower
    // edge of the buttons. Buttons at y 780 with height 100 end at 880 and clear a strip that
    // starts at 900.
    EXPECT_LT(buttons.y + buttons.w, strip.y) << "buttons end above the banner";
    EXPECT_FALSE(s.View()->banner.title->text.empty()) << "the strip advertises a recipe";
}

TEST(HouseServicesOnLoad, ADeclinedFormNeverStartsTheAdsNorAsksAgain) {
    // The first run declines the form by hand; the second starts with that answer already saved
    // and must not show the form at all.
    for (int run = 0; run < 2; ++run) {
        LoadingScene s;
        if (run == 1) Prefs::Shared().SetString(HouseConsent::kKey, "no");
        // The policy keys are written one by one because Returning would also save a yes to the
        // consent form.
        Prefs::Shared().SetString("ppShown", "true");
        Prefs::Shared().SetString("ppAccepted", "true");
        Prefs::Shared().SetString(SharedPref::PolicyPopupApear, "true");
        ASSERT_TRUE(s.Load());
        s.w().Step(3);
        Node* form = s.Find("/AdsHandler/AdsCanvas/ConsentForm/Form");
        EXPECT_EQ(form->activeSelf(), run == 0) << "run " << run;
        if (run == 0) {
            ASSERT_TRUE(Input::ClickNode(form->FindDeep("DeclineBtn")));
        }
        s.w().Step(2);
        EXPECT_FALSE(s.house.ads->Initialised()) << "run " << run;
        ASSERT_TRUE(s.RunToGame());
        s.w().Step(3);
        EXPECT_FALSE(s.View()->banner.root->activeSelf());
    }
}

TEST(HouseServicesOnLoad, OfflineNothingOfTheAdsStartsAndTheGameStillLoads) {
    LoadingScene s;
    // Set before the load, so the network is down from the first frame. The consent is already
    // given, which leaves the network as the only thing holding the ads back.
    s.house.net->reachable = false;
    s.Returning();
    ASSERT_TRUE(s.Load());
    ASSERT_TRUE(s.RunToGame());
    s.w().StepSeconds(5.0f);
    EXPECT_FALSE(s.house.ads->Initialised());
    EXPECT_FALSE(s.Find("/AdsHandler/AdsCanvas/HouseAds")->activeSelf());
    EXPECT_FALSE(s.Find("/AdsHandler/AdsCanvas/NoInternet")->activeSelf())
        << "the blocking panel is not put in the player's way";
    // A blocking panel would freeze the game; normal speed shows that play goes on.
    EXPECT_EQ(Time::timeScale, 1.0f);
}

namespace {
// Names the first ad switch found in the save and leaves the argument alone when there is none.
// Only the key's presence counts, so a switch saved as off is caught as well.
bool AnyAdSwitchSaved(std::string* which) {
    for (const std::string* key : {&SharedPref::CanShowPopupAds, &SharedPref::CanShowPauseAds,
                                   &SharedPref::CanShowGameLossAds, &SharedPref::CanShowGameWinAds})
        if (Prefs::Shared().HasKey(*key)) {
            *which = *key;
            return true;
        }
    return false;
}
}  // namespace

TEST(AdSwitches, NoShippedSceneWritesOneIntoTheSaveNorDoesARound) {
    // Every scene the game ships, each in a fresh world with a fresh save.
    std::vector<std::string> scenes;
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(CARHOP_CONTENT_DIR) + "/scenes"))
        if (e.path().extension() == ".json")
            scenes.push_back("scenes/" + e.path().filename().string());
    // Without this, an empty or wrong content directory would leave the loop nothing to check and
    // the test would pass.
    ASSERT_GE(scenes.size(), 2u);
    for (const std::string& scene : scenes) {
        LoadingScene s;
        ASSERT_TRUE(s.w().LoadSceneFile(scene)) << scene << ": " << s.w().lastError;
        s.w().StepSeconds(2.0f);
        std::string key;
        EXPECT_FALSE(AnyAdSwitchSaved(&key)) << scene << " wrote " << key;
    }
    // A first start played through a round, the ads let in on the way.
    LoadingScene s;
    ASSERT_TRUE(s.Load());
    Autoplay bot(1);
    // The bot acts once before each check for the end. The limit is 60 * 300 = 18000 steps, five
    // minutes at 60 steps a second.
    const bool finished = s.w().StepUntil(
        [&] {
            bot.Tick();
            return bot.Done();
        },
        60 * 300);
    ASSERT_TRUE(finished) << bot.Summary();
    EXPECT_FALSE(bot.Failed()) << bot.Summary();
    // Makes sure the ads really ran during the round; with them off, an unwritten switch would
    // prove little.
    EXPECT_TRUE(s.house.ads->Initialised()) << bot.Summary();
    std::string key;
    EXPECT_FALSE(AnyAdSwitchSaved(&key)) << "the round wrote " << key;
}
