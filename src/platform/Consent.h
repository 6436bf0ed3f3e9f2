// ConsentService: the privacy-consent flow that gates ads.
//
// RequestInfoUpdate asks for the player's consent state and calls back with an error text
// (empty on success). After a successful update the queries hold; LoadForm and ShowForm run
// the consent form, each calling back with an error text (empty on success). Callbacks run on
// the main thread. A service that cannot ask reports an error, never consent it did not get.
#pragma once

#include <functional>
#include <string>
#include <vector>

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

struct ConsentRequest {
    std::vector<std::string> testDeviceIds;
    bool debugRegionEea = false;  // test mode: act as if the player were in the EEA
    bool underAgeOfConsent = false;
};

class ConsentService {
public:
    virtual ~ConsentService() = default;
    using Done = std::function<void(const std::string& error)>;

    virtual void RequestInfoUpdate(const ConsentRequest& request, Done done) = 0;
    virtual bool FormAvailable() const = 0;
    virtual bool CanRequestAds() const = 0;
    virtual ConsentStatus Status() const = 0;
    virtual void LoadForm(Done done) = 0;
    // Shows the loaded form; an error when none was loaded.
    virtual void ShowForm(Done done) = 0;
};
