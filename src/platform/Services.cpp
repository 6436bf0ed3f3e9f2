#include "platform/Services.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace {
// Says once per service that it is missing, so a frame loop asking every frame is not a flood.
void SayAbsent(bool& said, const char* service) {
    if (said) return;
    said = true;
    Log::Warning(fmt::format("{} not available", service));
}

// Reached through UrlOpener::Open, so the address has already passed RefusalOf. There is no
// once-only flag here: each attempt logs its own address.
class AbsentUrlOpener final : public UrlOpener {
    bool Launch(const std::string& url) override {
        Log::Warning(
            fmt::format("Opening web addresses not available; {} not opened", Printable(url)));
        return false;
    }
};

// Without a way to look, the honest answer is that nothing is known to be reachable.
class AbsentNetwork final : public Network {
    NetworkReachability Reachability() override { return NetworkReachability::NotReachable; }
};

// One flag serves every method, so a Start followed by several Show calls logs a single line. The
// Hide calls stay silent because there is nothing to take down.
class AbsentAds final : public AdService {
public:
    void Start(bool) override { SayAbsent(said, "Ads"); }
    bool Initialised() const override { return false; }
    bool InterstitialReady() const override { return false; }
    bool RewardedReady() const override { return false; }
    bool BannerCreated() const override { return false; }
    bool AppOpenReady() const override { return false; }
    void ShowInterstitial() override { SayAbsent(said, "Ads"); }
    // The reward callback is dropped without being called: running it would grant a reward for a
    // video that never played.
    void ShowRewarded(std::function<void()>) override { SayAbsent(said, "Ads"); }
    void ShowBanner(AdPosition) override { SayAbsent(said, "Ads"); }
    void HideBanner() override {}
    void ShowMrec(AdPosition) override { SayAbsent(said, "Ads"); }
    void HideMrec() override {}
    void ShowAppOpen() override { SayAbsent(said, "Ads"); }

private:
    bool said = false;
};

// The info request is never answered: a caller that retries at once on an error would
// otherwise spin without end, and consent that was never asked must not read as given.
class AbsentConsent final : public ConsentService {
public:
    void RequestInfoUpdate(const ConsentRequest&, Done) override { SayAbsent(said, "Consent"); }
    bool FormAvailable() const override { return false; }
    bool CanRequestAds() const override { return false; }
    ConsentStatus Status() const override { return ConsentStatus::Unknown; }
    // Unlike the info request, the form calls do answer, and they do so before returning. A caller
    // must therefore be ready for its callback to run inside LoadForm or ShowForm.
    void LoadForm(Done done) override {
        SayAbsent(said, "Consent");
        if (done) done("consent service not available");
    }
    void ShowForm(Done done) override {
        SayAbsent(said, "Consent");
        if (done) done("consent service not available");
    }

private:
    bool said = false;
};

class AbsentAnalytics final : public AnalyticsService {
public:
    void LogEvent(const std::string&, const AnalyticsParams&) override {
        SayAbsent(said, "Analytics");
    }
    void LogEvent(const std::string&, const std::string&) override { SayAbsent(said, "Analytics"); }
    void Flush() override {}

private:
    bool said = false;
};

class AbsentNotifications final : public NotificationService {
public:
    void RegisterChannel(const NotificationChannel&) override { SayAbsent(said, "Notifications"); }
    void RequestPermission() override { SayAbsent(said, "Notifications"); }
    // Blocked rather than Pending, so that nobody waits for an answer that cannot come. AsksInGame
    // keeps its default of false, so the game is not told to ask either.
    NotificationPermission PermissionStatus() const override {
        return NotificationPermission::Blocked;
    }
    void Schedule(int, const Notification&, const std::string&) override {
        SayAbsent(said, "Notifications");
    }
    NotificationState StateOf(int) const override { return NotificationState::Unavailable; }
    void Cancel(int) override {}
    void CancelAllDisplayed() override {}

private:
    bool said = false;
};

class AbsentStoreReview final : public StoreReviewService {
public:
    void RequestReview(std::function<void(const std::string&)> done) override {
        SayAbsent(said, "Store review");
        if (done) done("store review not available");
    }
    // The callback carries no error, so it only marks the end of the flow. It has to run even
    // though nothing was shown, or a caller waiting for the end would hang.
    void LaunchReview(std::function<void()> done) override {
        SayAbsent(said, "Store review");
        if (done) done();
    }

private:
    bool said = false;
};

class AbsentCrashReports final : public CrashReportService {
public:
    void CheckDependencies(std::function<void(DependencyStatus)> done) override {
        SayAbsent(said, "Crash reports");
        if (done) done(DependencyStatus::UnavailableMissing);
    }
    void SetUncaughtExceptionsFatal(bool) override { SayAbsent(said, "Crash reports"); }
    // Stays false even after SetUncaughtExceptionsFatal(true), because no reporter is there to act
    // on it.
    bool UncaughtExceptionsFatal() const override { return false; }

private:
    bool said = false;
};

// Built on first use, so the accessors work before any Install. The first Install then hands back
// this all-absent set.
Services::Set& Slot() {
    static Services::Set installed = [] {
        Services::Set s;
        s.url = std::make_unique<AbsentUrlOpener>();
        s.net = std::make_unique<AbsentNetwork>();
        s.ads = std::make_unique<AbsentAds>();
        s.consent = std::make_unique<AbsentConsent>();
        s.analytics = std::make_unique<AbsentAnalytics>();
        s.notifications = std::make_unique<AbsentNotifications>();
        s.storeReview = std::make_unique<AbsentStoreReview>();
        s.crashReports = std::make_unique<AbsentCrashReports>();
        return s;
    }();
    return installed;
}

// Absent has to be named by the caller, while T is deduced from the pointer passed in.
template <class Absent, class T>
std::unique_ptr<T> OrAbsent(std::unique_ptr<T> p) {
    return p ? std::move(p) : std::make_unique<Absent>();
}
}  // namespace

UrlOpener& Services::Url() {
    return *Slot().url;
}
Network& Services::Net() {
    return *Slot().net;
}
AdService& Services::Ads() {
    return *Slot().ads;
}
ConsentService& Services::Consent() {
    return *Slot().consent;
}
AnalyticsService& Services::Analytics() {
    return *Slot().analytics;
}
NotificationService& Services::Notifications() {
    return *Slot().notifications;
}
StoreReviewService& Services::StoreReview() {
    return *Slot().storeReview;
}
CrashReportService& Services::CrashReports() {
    return *Slot().crashReports;
}

Services::Set Services::Install(Set next) {
    Set old = std::move(Slot());
    Set& s = Slot();
    s.url = OrAbsent<AbsentUrlOpener>(std::move(next.url));
    s.net = OrAbsent<AbsentNetwork>(std::move(next.net));
    s.ads = OrAbsent<AbsentAds>(std::move(next.ads));
    s.consent = OrAbsent<AbsentConsent>(std::move(next.consent));
    s.analytics = OrAbsent<AbsentAnalytics>(std::move(next.analytics));
    s.notifications = OrAbsent<AbsentNotifications>(std::move(next.notifications));
    s.storeReview = OrAbsent<AbsentStoreReview>(std::move(next.storeReview));
    s.crashReports = OrAbsent<AbsentCrashReports>(std::move(next.crashReports));
    return old;
}

// Goes through whichever opener is installed at the time of the call. False covers both a refused
// address and a failed launch.
bool StoreReviewService::OpenStorePage(const std::string& address) {
    return Services::Url().Open(address);
}

std::string_view DependencyStatusName(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        // Shares the final return with values outside the enum. Leaving out a default label lets
        // compilers warn when a new status has no case here. The returned views point at string
        // literals, so they stay valid for the whole run.
        case DependencyStatus::UnavailableOther:
            break;
    }
    return "UnavailableOther";
}
