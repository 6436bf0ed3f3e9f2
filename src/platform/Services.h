// Services: the outside services the game reaches, behind the interfaces of this folder.
//
// The app installs the device's implementations at start, tests install fakes; game code only
// ever calls the accessors and never learns which it got. Whatever is not installed answers as
// absent: it logs "<service> not available" once and reports nothing loaded, granted or sent,
// never a success it did not have. Main thread only.
#pragma once

#include <memory>

#include "platform/Ads.h"
#include "platform/Analytics.h"
#include "platform/Consent.h"
#include "platform/CrashReports.h"
#include "platform/Network.h"
#include "platform/Notifications.h"
#include "platform/StoreReview.h"
#include "platform/UrlOpener.h"

class Services {
public:
    Services() = delete;

    static UrlOpener& Url();
    static Network& Net();
    static AdService& Ads();
    static ConsentService& Consent();
    static AnalyticsService& Analytics();
    static NotificationService& Notifications();
    static StoreReviewService& StoreReview();
    static CrashReportService& CrashReports();

    // One of each; a member left empty is filled with the absent service on Install.
    struct Set {
        std::unique_ptr<UrlOpener> url;
        std::unique_ptr<Network> net;
        std::unique_ptr<AdService> ads;
        std::unique_ptr<ConsentService> consent;
        std::unique_ptr<AnalyticsService> analytics;
        std::unique_ptr<NotificationService> notifications;
        std::unique_ptr<StoreReviewService> storeReview;
        std::unique_ptr<CrashReportService> crashReports;
    };
    // Replaces every service at once and hands back the ones it replaced.
    static Set Install(Set next);
    // Every service absent again.
    static void Reset() { Install({}); }
};

// Installs a set for the lifetime of a scope (tests, one app run) and restores the previous.
class ScopedServices {
public:
    explicit ScopedServices(Services::Set set) : previous(Services::Install(std::move(set))) {}
    ~ScopedServices() { Services::Install(std::move(previous)); }
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services::Set previous;
};
