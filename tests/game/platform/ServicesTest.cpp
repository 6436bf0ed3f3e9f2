// The service registry: what the game meets when nothing is installed, and how fakes and
// partial sets are installed and put back.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "platform/Services.h"
#include "platform/fake/FakeServices.h"

namespace {

// The registry outlives a single test, so it is reset both before and after each one. That way no
// test meets services another one installed, whatever order they run in.
class ServicesTest : public ::testing::Test {
protected:
    ServicesTest() {
        Log::SetConsoleEnabled(false);
        Services::Reset();
    }
    ~ServicesTest() override { Services::Reset(); }
    LogCapture log;
};

TEST_F(ServicesTest, AbsentServicesSaySoOnceAndNeverReportSuccess) {
    EXPECT_FALSE(Services::Url().Open("https://example.com"));
    EXPECT_TRUE(log.Contains("not opened"));
    EXPECT_FALSE(Services::Net().Reachable());

    AdService& ads = Services::Ads();
    // Nine calls here, the rewarded request and the five queries below must together leave a
    // single log line.
    for (int i = 0; i < 3; ++i) {
        ads.Start(false);
        ads.ShowInterstitial();
        ads.ShowBanner(AdPosition::Bottom);
    }
    bool rewarded = false;
    ads.ShowRewarded([&] { rewarded = true; });
    EXPECT_FALSE(rewarded);
    EXPECT_FALSE(ads.Initialised() || ads.InterstitialReady() || ads.RewardedReady() ||
                 ads.BannerCreated() || ads.AppOpenReady());
    EXPECT_EQ(log.Count("Ads not available"), 1) << "asked every frame, said once";

    // A consent request stays unanswered (a caller retrying on errors would spin), forms fail.
    ConsentService& consent = Services::Consent();
    int answers = 0;
    consent.RequestInfoUpdate({}, [&](const std::string&) { ++answers; });
    EXPECT_EQ(answers, 0);
    // The callback writes to a local by reference and has to run before LoadForm returns, because
    // the text is checked straight away.
    std::string formError;
    consent.LoadForm([&](const std::string& e) { formError = e; });
    EXPECT_FALSE(formError.empty());
    EXPECT_FALSE(consent.CanRequestAds());
    EXPECT_EQ(consent.Status(), ConsentStatus::Unknown);

    Services::Notifications().RequestPermission();
    EXPECT_EQ(Services::Notifications().PermissionStatus(), NotificationPermission::Blocked);
    Services::Notifications().Schedule(3, {}, "channel_id_getback");
    // The Schedule call above is accepted quietly, but the id must not read back as scheduled.
    EXPECT_EQ(Services::Notifications().StateOf(3), NotificationState::Unavailable);

    std::string reviewError;
    Services::StoreReview().RequestReview([&](const std::string& e) { reviewError = e; });
    EXPECT_FALSE(reviewError.empty()) << "no ticket must not read as a granted one";
    EXPECT_FALSE(Services::StoreReview().OpenStorePage("https://example.com/store"));

    Services::Analytics().LogEvent("level_win", AnalyticsParams{{"connection", false}});
    EXPECT_EQ(log.Count("Analytics not available"), 1);
    EXPECT_EQ(log.ErrorCount(), 0) << "a missing service is no error of the game";
}

TEST_F(ServicesTest, FakesAreInstalledForAScopeAndPartialSetsFillWithAbsent) {
    {
        // Constructing the fakes installs them, and the closing brace of this block takes them out
        // again.
        FakeServices fakes;
        fakes.ads->initialised = fakes.ads->rewardedReady = true;
        int rewards = 0;
        // ShowRewarded only keeps the callback. EarnReward stands for the watched video: it runs
        // the callback once and returns true, and a further call returns false because no request
        // is waiting.
        Services::Ads().ShowRewarded([&] { ++rewards; });
        EXPECT_EQ(rewards, 0) << "only a watched video pays";
        EXPECT_TRUE(fakes.ads->EarnReward());
        EXPECT_EQ(rewards, 1);
        EXPECT_FALSE(fakes.ads->EarnReward());

        EXPECT_TRUE(Services::StoreReview().OpenStorePage("https://example.com/store"));
        EXPECT_FALSE(Services::StoreReview().OpenStorePage("market://details?id=x"))
            << "the store page goes through the address checks";
        // The refused address must not reach the opener at all, so only the first one is on the
        // list.
        EXPECT_EQ(fakes.url->opened, std::vector<std::string>{"https://example.com/store"});

        {
            // Only net is filled in. The slots left empty become absent services and do not fall
            // through to the fakes of the outer scope.
            Services::Set partial;
            partial.net = std::make_unique<FakeNetwork>();
            ScopedServices inner(std::move(partial));
            EXPECT_TRUE(Services::Net().Reachable());
            EXPECT_FALSE(Services::Url().Open("https://example.com")) << "absent, not the fake";
        }
        EXPECT_TRUE(Services::Url().Open("https://example.com")) << "the outer fakes are back";
        // The outer fake is still the installed one, so a change made through fakes shows up in
        // the registry at once.
        fakes.net->reachable = false;
        EXPECT_FALSE(Services::Net().Reachable());
    }
    EXPECT_FALSE(Services::Ads().RewardedReady()) << "absent again after the scope";
}

}  // namespace
