/*
 * Plays the house ad cards as a player meets them and checks their texts, countdowns, close
 * buttons, payouts and analytics. The ad tests run the shipped loading scene through to the game
 * scene first, because the service reports itself ready only after its view there has become
 * active. From then on requests go in through the ad service or through AdsHandler, results are
 * read from the view's cards, and time passes only when the test steps the world. The last test
 * drives the review dialog in the same scene: a request must come before each launch, since the
 * launch uses the request up.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/GameProgress.h"
#include "game/services/ReviewDialog.h"
#include "services/LoadingSceneFixture.h"

namespace {
// Loading scene fixture already carried on to the game. Returning has to run before Load, because
// the policy panel and the consent form look at the saved answers once the scene runs and would
// otherwise hold the ads back. The chain stops at the first failure, so the ad service is asked
// only after the game scene was reached.
struct InGame : LoadingScene {
    bool Open() {
        Returning();
        return Load() && RunToGame() && house.ads->Initialised();
    }
    // The root is tested first, so a card whose node is gone counts as not up instead of crashing.
    // Only the root's own switch is read; an inactive parent does not change the answer.
    bool Up(const HouseAdsView::Card& c) const { return c.root.Get() && c.root->activeSelf(); }
    std::string Countdown(const HouseAdsView::Card& c) const { return c.countdown->text; }
    // Unlike Up, this needs the parents active too, so the button of a hidden card never counts as
    // shown.
    bool CloseShown(const HouseAdsView::Card& c) const {
        return c.closeBtn->node()->activeInHierarchy();
    }
};
}  // namespace

TEST(HouseAds, OneOfEachIsLoadedOnlyOnceTheViewIsActive) {
    HouseAdService service;  // not installed: no view can attach to it
    service.Start(false);
    EXPECT_FALSE(service.Initialised()) << "no view: its scene objects are not active";
    EXPECT_FALSE(service.InterstitialReady());
    EXPECT_FALSE(service.AppOpenReady());

    InGame g;
    ASSERT_TRUE(g.Open());
    HouseAdService& ads = *g.house.ads;
    EXPECT_TRUE(ads.InterstitialReady());
    EXPECT_TRUE(ads.RewardedReady());
    EXPECT_TRUE(ads.BannerCreated());
    EXPECT_TRUE(ads.AppOpenReady());
}

TEST(HouseAds, TheInterstitialCountsDownAndOffersItsCloseButtonAfterThreeSeconds) {
    InGame g;
    ASSERT_TRUE(g.Open());
    HouseAdsView& v = *g.View();
    HouseAdService& ads = *g.house.ads;
    ads.ShowInterstitial();
    ASSERT_TRUE(g.Up(v.interstitial));
    EXPECT_FALSE(ads.InterstitialReady()) << "used up while it shows";
    EXPECT_EQ(g.Countdown(v.interstitial), "Close in 3");
    EXPECT_FALSE(g.CloseShown(v.interstitial));
    EXPECT_FALSE(v.interstitial.title->text.empty());
    // 1.05 s leaves 1.95 s, which the card rounds up to 2. The extra 0.05 s keeps the check clear
    // of the exact second, where frame rounding could go either way.
    g.w().StepSeconds(1.05f);
    EXPECT_EQ(g.Countdown(v.interstitial), "Close in 2");
    Time::timeScale = 0.0f;  // real time: a frozen game does not hold the player in an ad
    // 1.05 + 1.9 = 2.95 s, just short of the three seconds; the 0.1 s step after it makes 3.05 s
    // and brings the button out.
    g.w().StepSeconds(1.9f);
    EXPECT_FALSE(g.CloseShown(v.interstitial));
    g.w().StepSeconds(0.1f);
    EXPECT_TRUE(g.CloseShown(v.interstitial));
    // The time scale is a global, so it goes back to normal before the rest of the test runs.
    Time::timeScale = 1.0f;
    ASSERT_TRUE(Input::ClickNode(v.interstitial.closeBtn->node()));
    g.w().Step();
    EXPECT_FALSE(g.Up(v.interstitial));
    EXPECT_TRUE(ads.InterstitialReady()) << "loaded again once closed";
    EXPECT_EQ(ads.interstitialsShown, 1);
}

TEST(HouseAds, TheRewardedCardPaysOnlyWhenItsFiveSecondsRunOut) {
    InGame g;
    ASSERT_TRUE(g.Open());
    HouseAdsView& v = *g.View();
    int rewards = 0;
    AdsHandler::Instance->ShowRewardedAds([&] { ++rewards; }, "");
    ASSERT_TRUE(g.Up(v.rewarded));
    EXPECT_EQ(g.Countdown(v.rewarded), "Reward in 5");
    g.w().StepSeconds(2.0f);
    ASSERT_TRUE(Input::ClickNode(v.rewarded.closeBtn->node()));
    // Runs well past the full five seconds after the early close, so a countdown that kept going
    // behind the closed card would show up as a reward.
    g.w().StepSeconds(6.0f);
    EXPECT_FALSE(g.Up(v.rewarded));
    EXPECT_EQ(rewards, 0) << "closed early: no reward";
    ASSERT_TRUE(g.house.ads->RewardedReady());

    AdsHandler::Instance->ShowRewardedAds([&] { ++rewards; }, "");
    // The second showing starts from five again: nothing is paid at 4.9 s, and at 4.9 + 0.3 = 5.2
    // s the card has paid and closed.
    g.w().StepSeconds(4.9f);
    EXPECT_TRUE(g.Up(v.rewarded));
    EXPECT_EQ(rewards, 0);
    g.w().StepSeconds(0.3f);
    EXPECT_FALSE(g.Up(v.rewarded)) << "it closes itself when it has run";
    EXPECT_EQ(rewards, 1);
    // The service's own tally agrees with the callback: two showings, one reward.
    EXPECT_EQ(g.house.ads->rewardsEarned, 1);
}

TEST(HouseAds, TheAppOpenCardWaitsFiveSecondsAfterAFullScreenAd) {
    InGame g;
    ASSERT_TRUE(g.Open());
    HouseAdsView& v = *g.View();
    HouseAdService& ads = *g.house.ads;
    // The start routine may have shown one already (a second start); clear it first.
    if (g.Up(v.appOpen)) v.CloseAppOpen();
    ads.ShowInterstitial();
    // Passes the interstitial's three seconds, as a real close would need.
    g.w().StepSeconds(3.1f);
    v.CloseInterstitial();
    ads.ShowAppOpen();
    EXPECT_FALSE(g.Up(v.appOpen)) << "right after an interstitial";
    // The wait runs from the close, not from the showing: by now 3.1 + 4.8 = 7.9 s have passed
    // since the interstitial appeared, yet the card is still refused. At 4.8 + 0.4 = 5.2 s after
    // the close it is let in.
    g.w().StepSeconds(4.8f);
    ads.ShowAppOpen();
    EXPECT_FALSE(g.Up(v.appOpen));
    g.w().StepSeconds(0.4f);
    ads.ShowAppOpen();
    ASSERT_TRUE(g.Up(v.appOpen));
    ads.ShowInterstitial();
    EXPECT_FALSE(g.Up(v.interstitial)) << "one full-screen card at a time";
    ASSERT_TRUE(Input::ClickNode(v.appOpen.closeBtn->node()));
    g.w().Step();
    EXPECT_FALSE(g.Up(v.appOpen));
    EXPECT_TRUE(ads.AppOpenReady());
}

TEST(HouseAds, TheCardsAdvertiseTheRecipeThisSaveNeedsNextAndNeverAnOwnedOne) {
    InGame g;
    ASSERT_TRUE(g.Open());
    const GameContent& content = *GameProgress::Content();
    // The not-owned variant with the lowest unlock level, found the long way round.
    const auto expected = [&]() -> const VData* {
        // The strict comparison keeps the first variant found when two share an unlock level, so
        // content order breaks ties and the cards must do the same.
        const VData* best = nullptr;
        for (const DishData& d : content.allDishesData)
            for (const VData& v : d.myVarData)
                if (!GameProgress::IsVariantUnlocked(d.dCode, v.id) &&
                    (!best || v.unlockLevel < best->unlockLevel))
                    best = &v;
        return best;
    };
    HouseAdsView& v = *g.View();
    // Bought in turn, ahead of the level as a player with coins may: each card moves on.
    std::vector<std::string> seen;
    // Each turn shows both cards, notes the recipe and then buys it, so the next turn has to
    // advertise another. The cards are asked for again every time, as the purchase comes after
    // their texts were read.
    for (int bought = 0; bought < 4; ++bought) {
        const VData* next = expected();
        ASSERT_NE(next, nullptr);
        AdsHandler::Instance->ShowMrecBanner(0);
        ASSERT_TRUE(g.Up(v.mrec));
        EXPECT_EQ(v.mrec.title->text, next->name);
        AdsHandler::Instance->ShowBannerAd(1);
        EXPECT_EQ(v.banner.title->text, next->name);
        seen.push_back(next->name);
        // The dish that owns the variant is found by comparing pointers rather than ids, so an
        // equal id in another dish cannot cause the wrong purchase. The new purchase string is
        // built from the dish's saved one, which keeps earlier purchases.
        for (const DishData& d : content.allDishesData)
            if (const VData* found = d.FindVariant(next->id); found == next)
                GameProgress::SetDishPurchaseData(
                    GameProgress::WithVariantUnlocked(GameProgress::GetPurhcaseString(d.dCode),
                                                      next->id,
                                                      static_cast<int>(d.myVarData.size())),
                    d.dCode);
    }
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_NE(seen[i], seen[i - 1]) << "an owned recipe is advertised again";

    // What it takes is said against the coins held now.
    const VData* next = expected();
    // Holding exactly the price is already enough; the case after it is 7 coins short and must
    // name that 7.
    GameProgress::SetCoinsCount(next->unlockPrice);
    EXPECT_NE(HouseAdsView::NextRecipe().body.find("Unlock it now"), std::string::npos)
        << HouseAdsView::NextRecipe().body;
    GameProgress::SetCoinsCount(next->unlockPrice - 7);
    EXPECT_NE(HouseAdsView::NextRecipe().body.find("7 more to go"), std::string::npos)
        << HouseAdsView::NextRecipe().body;

    // Everything owned: no recipe is advertised.
    g.g.BuyEveryVariant();
    EXPECT_EQ(HouseAdsView::NextRecipe().title, "Carhop kitchen");
    // Both cards are still up from the last turn of the loop, so hiding them has something to take
    // down.
    AdsHandler::Instance->HideMrecBannerAd();
    EXPECT_FALSE(g.Up(v.mrec));
    AdsHandler::Instance->HideBannerAd();
    EXPECT_FALSE(g.Up(v.banner));
    EXPECT_FALSE(AdsHandler::Instance->bannerOnScreen);
}

TEST(HouseAds, AnalyticsCarryTheTablesValuesAndTheLoadFromBeforeTheListener) {
    InGame g;
    ASSERT_TRUE(g.Open());
    HouseAdsView& v = *g.View();
    HouseAdService& ads = *g.house.ads;
    // Only one full-screen card may show at a time, so an app-open card left from the start would
    // block the rewarded one.
    if (g.Up(v.appOpen)) v.CloseAppOpen();
    // The service loaded in the loading scene, before the game scene's gateway listened.
    ads.ShowRewarded([] {});
    g.w().StepSeconds(1.0f);
    ASSERT_TRUE(Input::ClickNode(v.rewarded.closeBtn->node()));
    g.w().Step();
    ads.ShowInterstitial();
    g.w().StepSeconds(3.1f);
    ASSERT_TRUE(Input::ClickNode(v.interstitial.closeBtn->node()));
    g.w().Step();
    std::vector<std::string> got;
    for (const FakeAnalytics::Event& e : g.house.analytics->events) {
        // The size is asserted before the lookups because at() throws on a missing key.
        ASSERT_EQ(e.params.size(), 4u) << e.name;
        EXPECT_EQ(std::get<std::string>(e.params.at("placement")), "default") << e.name;
        got.push_back(e.name + " " + std::get<std::string>(e.params.at("ad_type")) + " " +
                      std::get<std::string>(e.params.at("result")));
    }
    // The whole list is compared, so order and count matter too. The rewarded ad closed after one
    // of its five seconds is still reported as watched, and the interstitial's reload adds no
    // entry, although the rewarded one's does.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "video_ads_available rewarded success",  // loaded, queued
                       "video_ads_started rewarded started",
                       "video_ads_watch rewarded watched",
                       "video_ads_available rewarded success",  // loaded again
                       "video_ads_started interstitial started",
                       "video_ads_watch interstitial watched",
                   }));
}

TEST(InGameReviewFlow, TheDialogAsksAndAnyAnswerEndsTheFlow) {
    InGame g;
    ASSERT_TRUE(g.Open());
    Node* dialog = g.Find("/AdsHandler/AdsCanvas/ReviewDialog/Dialog");
    for (const char* answer : {"Star4", "NotNowBtn"}) {
        // Starts as a marker text, so the check after the request also proves that the callback
        // ran, and ran before RequestReview returned.
        std::string error = "unset";
        bool ended = false;
        g.house.review->RequestReview([&](const std::string& e) { error = e; });
        EXPECT_EQ(error, "");
        g.house.review->LaunchReview([&] { ended = true; });
        ASSERT_TRUE(dialog->activeSelf());
        EXPECT_EQ(dialog->FindDeep("Title")->GetComponent<Text>()->text, "Enjoying Carhop?");
        ASSERT_TRUE(Input::ClickNode(dialog->FindDeep(answer)));
        g.w().Step();
        EXPECT_FALSE(dialog->activeSelf()) << answer;
        EXPECT_TRUE(ended) << answer;
    }
    // Both tickets were used up by the launches in the loop. The callback has to run inside this
    // call, as no step follows before the check.
    bool ended = false;
    g.house.review->LaunchReview([&] { ended = true; });
    EXPECT_TRUE(ended) << "no ticket: the flow ends at once";
    EXPECT_FALSE(dialog->activeSelf());
}
