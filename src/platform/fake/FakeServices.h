// Scripted stand-ins for every outside service, for tests. Each records what the game asked
// of it and answers what the test set; callbacks wait until the test lets them run, as a real
// service answers on a later frame.
//
// FakeServices installs one of each for its lifetime (and puts the previous ones back), with
// plain pointers to them for the test to script and read.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Services.h"

class FakeUrlOpener final : public UrlOpener {
public:
    std::vector<std::string> opened;  // addresses that passed the checks, in order
    bool succeed = true;

protected:
    bool Launch(const std::string& url) override {
        // Recorded before the result is chosen, so with succeed false the address is still in
        // opened although Open gets false from here.
        opened.push_back(url);
        return succeed;
    }
};

class FakeNetwork final : public Network {
public:
    bool reachable = true;
    int asked = 0;
    NetworkReachability Reachability() override {
        ++asked;
        return reachable ? NetworkReachability::ReachableViaLocalAreaNetwork
                         : NetworkReachability::NotReachable;
    }
};

// The flags are the test's to set and do not depend on each other: Start only records its call, so
// Initialised() stays false until the test sets initialised, and showing an ad leaves its ready
// flag as it was.
class FakeAds final : public AdService {
public:
    bool started = false, testAds = false;
    bool initialised = false;
    bool interstitialReady = false, rewardedReady = false, bannerCreated = false,
         appOpenReady = false;
    bool bannerShown = false, mrecShown = false;
    AdPosition bannerPosition = AdPosition::Bottom, mrecPosition = AdPosition::Top;
    int interstitialsShown = 0, rewardedShown = 0, appOpensShown = 0;

    void Start(bool test) override {
        started = true;
        testAds = test;
    }
    bool Initialised() const override { return initialised; }
    bool InterstitialReady() const override { return interstitialReady; }
    bool RewardedReady() const override { return rewardedReady; }
    bool BannerCreated() const override { return bannerCreated; }
    bool AppOpenReady() const override { return appOpenReady; }
    void ShowInterstitial() override {
        // A call while nothing is ready leaves the count alone, so the count tells real shows from
        // mere attempts.
        if (interstitialReady) ++interstitialsShown;
    }
    void ShowRewarded(std::function<void()> onReward) override {
        if (!rewardedReady) return;
        ++rewardedShown;
        // There is one slot: a second video shown before EarnReward replaces the first callback,
        // which then never runs.
        pendingReward = std::move(onReward);
    }
    void ShowBanner(AdPosition p) override {
        bannerShown = bannerCreated;
        bannerPosition = p;
    }
    void HideBanner() override { bannerShown = false; }
    void ShowMrec(AdPosition p) override {
        mrecShown = true;
        mrecPosition = p;
    }
    void HideMrec() override { mrecShown = false; }
    void ShowAppOpen() override {
        if (appOpenReady) ++appOpensShown;
    }
    // The player watched the rewarded video to the end. False when none was showing.
    bool EarnReward() {
        if (!pendingReward) return false;
        // The slot is emptied before the callback runs, so a callback that shows the next video
        // leaves its own reward waiting instead of having it wiped. The explicit nullptr is needed
        // because a moved-from std::function may hold anything.
        auto reward = std::move(pendingReward);
        pendingReward = nullptr;
        reward();
        return true;
    }
    void SendEvent(const AdEvent& e) { Report(e); }

private:
    std::function<void()> pendingReward;
};

// Update, load and show calls share one queue, and Answer serves them in call order whatever their
// kind. Answering changes no flags: a test sets status, formAvailable and canRequestAds before
// Answer if the callback is to read them.
class FakeConsent final : public ConsentService {
public:
    bool formAvailable = false, canRequestAds = false;
    ConsentStatus status = ConsentStatus::Unknown;
    std::vector<ConsentRequest> requests;
    int formsLoaded = 0, formsShown = 0;

    void RequestInfoUpdate(const ConsentRequest& r, Done done) override {
        requests.push_back(r);
        pending.push_back(std::move(done));
    }
    bool FormAvailable() const override { return formAvailable; }
    bool CanRequestAds() const override { return canRequestAds; }
    ConsentStatus Status() const override { return status; }
    void LoadForm(Done done) override {
        ++formsLoaded;
        pending.push_back(std::move(done));
    }
    void ShowForm(Done done) override {
        ++formsShown;
        pending.push_back(std::move(done));
    }
    // Answers the oldest waiting call (empty error: success). False when none waits.
    bool Answer(const std::string& error = "") {
        if (pending.empty()) return false;
        // Taken off the queue before it runs, so a callback may start the next step. With one
        // update waiting whose callback calls LoadForm, Waiting() goes 1, 0, 1, and the form needs
        // a second Answer.
        Done done = std::move(pending.front());
        pending.erase(pending.begin());
        if (done) done(error);
        return true;
    }
    std::size_t Waiting() const { return pending.size(); }

private:
    std::vector<Done> pending;
};

class FakeAnalytics final : public AnalyticsService {
public:
    // Only one of params and parameterText is filled, depending on which LogEvent overload ran;
    // the other stays empty.
    struct Event {
        std::string name;
        AnalyticsParams params;
        std::string parameterText;
    };
    std::vector<Event> events;
    int flushes = 0;
    void LogEvent(const std::string& name, const AnalyticsParams& params) override {
        events.push_back({name, params, {}});
    }
    void LogEvent(const std::string& name, const std::string& text) override {
        events.push_back({name, {}, text});
    }
    void Flush() override { ++flushes; }
};

class FakeNotifications final : public NotificationService {
public:
    struct Sent {
        Notification notification;
        std::string channel;
    };
    std::vector<NotificationChannel> channels;
    std::map<int, Sent> scheduled;
    // What the device reports for an id beyond what was scheduled here (delivered, unavailable).
    std::map<int, NotificationState> reported;
    std::vector<int> cancelled;  // ids, in order
    // Counts every Schedule, replacements included: id 7 scheduled twice gives sends 2 but one
    // entry in scheduled.
    int sends = 0;
    NotificationPermission permission = NotificationPermission::NotRequested;
    // What the player answers when asked; Pending until the test sets permission itself.
    NotificationPermission answer = NotificationPermission::Pending;
    int permissionRequests = 0, displayedCleared = 0;
    bool asksInGame = false;

    void RegisterChannel(const NotificationChannel& c) override { channels.push_back(c); }
    void RequestPermission() override {
        ++permissionRequests;
        // With the default answer the request stays Pending, as if the prompt were open, until
        // AnswerPermission or the test settles it. Another request overwrites whatever permission
        // held.
        permission = answer;
    }
    NotificationPermission PermissionStatus() const override { return permission; }
    void Schedule(int id, const Notification& n, const std::string& channel) override {
        ++sends;
        scheduled[id] = {n, channel};
        // A state set for the earlier reminder would otherwise win in StateOf, and an id scheduled
        // again after Delivered would not read Scheduled.
        reported.erase(id);
    }
    NotificationState StateOf(int id) const override {
        // Looked up first, so a test can make an id read Delivered while its entry is still in
        // scheduled.
        if (auto r = reported.find(id); r != reported.end()) return r->second;
        return scheduled.count(id) ? NotificationState::Scheduled : NotificationState::Unknown;
    }
    void Cancel(int id) override {
        cancelled.push_back(id);
        scheduled.erase(id);
    }
    void CancelAllDisplayed() override { ++displayedCleared; }
    bool AsksInGame() const override { return asksInGame; }
    void AnswerPermission(bool allowed) override {
        if (permission == NotificationPermission::Pending)
            permission = allowed ? NotificationPermission::Allowed : NotificationPermission::Denied;
    }
};

class FakeStoreReview final : public StoreReviewService {
public:
    std::string requestError;  // empty: a ticket is granted
    int requests = 0, launches = 0;
    void RequestReview(std::function<void(const std::string&)> done) override {
        ++requests;
        // Runs inside the call, so the caller has its answer before RequestReview returns.
        if (done) done(requestError);
    }
    void LaunchReview(std::function<void()> done) override {
        ++launches;
        if (done) done();
    }
};

class FakeCrashReports final : public CrashReportService {
public:
    DependencyStatus answer = DependencyStatus::Available;
    int checks = 0;
    bool fatal = false;
    // Holds the answer until the test calls Answer(), as the real check reports later.
    bool answerLater = false;
    void CheckDependencies(std::function<void(DependencyStatus)> done) override {
        ++checks;
        // A held callback gets answer as it stands when Answer() runs, so the test may change it
        // after the check. A second held check replaces the first.
        if (answerLater)
            pending = std::move(done);
        else if (done)
            done(answer);
    }
    bool Answer() {
        if (!pending) return false;
        auto done = std::move(pending);
        pending = nullptr;
        done(answer);
        return true;
    }
    void SetUncaughtExceptionsFatal(bool f) override { fatal = f; }
    bool UncaughtExceptionsFatal() const override { return fatal; }

private:
    std::function<void(DependencyStatus)> pending;
};

// Services owns the fakes once they are installed; the pointers here only look at them and hold
// good while this object's set is installed.
class FakeServices {
public:
    FakeServices() : scope(Build(*this)) {}
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    FakeUrlOpener* url = nullptr;
    FakeNetwork* net = nullptr;
    FakeAds* ads = nullptr;
    FakeConsent* consent = nullptr;
    FakeAnalytics* analytics = nullptr;
    FakeNotifications* notifications = nullptr;
    FakeStoreReview* storeReview = nullptr;
    FakeCrashReports* crashReports = nullptr;

private:
    // Handing the unique_ptr on moves ownership but not the object, so the kept pointer stays
    // valid.
    template <class T>
    static std::unique_ptr<T> Make(T*& keep) {
        auto p = std::make_unique<T>();
        keep = p.get();
        return p;
    }
    static Services::Set Build(FakeServices& f) {
        Services::Set s;
        s.url = Make(f.url);
        s.net = Make(f.net);
        s.ads = Make(f.ads);
        s.consent = Make(f.consent);
        s.analytics = Make(f.analytics);
        s.notifications = Make(f.notifications);
        s.storeReview = Make(f.storeReview);
        s.crashReports = Make(f.crashReports);
        return s;
    }
    // Has to stay the last member. Build writes the pointers while scope is initialised, and their
    // nullptr initialisers would wipe them if they ran afterwards. It is also destroyed first,
    // which puts the previous services back.
    ScopedServices scope;
};
