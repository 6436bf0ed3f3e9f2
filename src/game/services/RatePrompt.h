// RatePrompt: what follows a won level: the store's review flow, the custom rate popup, or an
// interstitial, on a schedule of the win counter; once the player pressed the rate button
// the asking stops. Sits on the game controller's node, which hands it every win
// (GameManager::ShowCustomePopups); the popup template is the controller's general.ratePopup.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class RatePrompt final : public Behaviour {
public:
    enum class AfterWin { ReviewFlow, RatePopup, Interstitial, GameWinAd };
    // The schedule: n wins before this one, rated when "IsRate" holds "true".
    static AfterWin ScheduleFor(int n, bool rated);

    enum class SbrStep { GameWinAdOnly, ReviewFlow, GameWinAd, RatePopup };
    // The second schedule: m is the stored "GameWinCount" plus one.
    static SbrStep SbrFor(bool canRate, bool rateUs, int m);

    Handle<Node> spawnedRatePopup;
    bool _playReviewInfo = false;  // a review ticket is held between request and launch
    bool reviewRunning = false;

    static void Describe(Fields<RatePrompt>& f);
    void OnDestroy() override;

    void ShowCustomePopups();
    Routine RequestReview();
    void RateBtnPressed();
    void CloseRatePopup();
    void DoSbr();
    void ShowRatePopup();

private:
    bool reviewAnswered = false, reviewEnded = false;
    std::string reviewError;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
