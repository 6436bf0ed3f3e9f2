/*
 * Decides what follows a won level and carries it out: a store review, a rating popup or an ad.
 * Two schedules stand side by side, ShowCustomePopups with ScheduleFor and DoSbr with SbrFor, each
 * reading its own win counter and its own flag for a player who has rated. ScheduleFor and SbrFor
 * depend on their arguments alone; their callers read the preferences, act on the answer and then
 * store the advanced counter. The review itself is a routine that waits for two answers from the
 * review service.
 */
#include "game/services/RatePrompt.h"

#include <fmt/format.h>

#include "engine/content/FieldsImpl.h"
#include "engine/content/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/services/AdsHandler.h"
#include "game/services/AppstoreHandler.h"
#include "platform/Services.h"

void RatePrompt::Describe(Fields<RatePrompt>& f) {
    f.Method("RateBtnPressed", &RatePrompt::RateBtnPressed)
        .Method("CloseRatePopup", &RatePrompt::CloseRatePopup)
        .Method("DoSbr", &RatePrompt::DoSbr);
}
CARHOP_REGISTER_COMPONENT(RatePrompt);

namespace {
const char* const kWinCount = "WinCount";
const char* const kIsRate = "IsRate";

void GameWinAd() {
    if (AdsHandler::Instance) AdsHandler::Instance->ShowAdsAtGameWin();
}
// The rating prompt holds the screen like an ad: no interstitial may follow it at once.
void NoteBreak() {
    if (AdsHandler::Instance) AdsHandler::Instance->NoteBreak();
}
}  // namespace

// The third win arrives here as n = 2. An unrated player gets the popup at 2, 9, 14, 19 and so on,
// and the review at 5; interstitials come at 4, 7, 12, 17 and so on, rated or not. From 7 on the
// two series cannot meet, since one leaves 4 and the other 2 when divided by 5. Where a rated
// player would have been asked, the plain ad takes the place.
RatePrompt::AfterWin RatePrompt::ScheduleFor(int n, bool rated) {
    if (n == 5 && !rated) return AfterWin::ReviewFlow;
    if (!rated && (n == 2 || n == 9 || (n >= 10 && (n - 9) % 5 == 0))) return AfterWin::RatePopup;
    if (n == 4 || n == 7 || (n >= 8 && (n - 7) % 5 == 0)) return AfterWin::Interstitial;
    return AfterWin::GameWinAd;
}

// Here m counts the current win. The popup falls due at 3, 10, 15, 20 and so on; 5 is not among
// them, because multiples of five count only above 10. The test for 6 comes before rateUs, so a
// rated player gets the review flow then too.
RatePrompt::SbrStep RatePrompt::SbrFor(bool canRate, bool rateUs, int m) {
    if (!canRate) return SbrStep::GameWinAdOnly;
    if (m == 6) return SbrStep::ReviewFlow;
    const bool asks = m == 3 || m == 10 || (m > 10 && m % 5 == 0);
    if (rateUs || !asks) return SbrStep::GameWinAd;
    return SbrStep::RatePopup;
}

// The callbacks in RequestReview test this flag as well as the pointer, since the object may still
// exist for a while after its destruction has begun.
void RatePrompt::OnDestroy() {
    *alive = false;
}

void RatePrompt::ShowCustomePopups() {
    Prefs& prefs = Prefs::Shared();
    const int n = prefs.GetInt(kWinCount, 0);
    const bool rated = prefs.GetString(kIsRate, "false") == "true";
    switch (ScheduleFor(n, rated)) {
        case AfterWin::ReviewFlow:
            NoteBreak();
            StartRoutine(RequestReview());
            break;
        case AfterWin::RatePopup:
            NoteBreak();
            ShowRatePopup();
            break;
        case AfterWin::Interstitial:
            if (AdsHandler::Instance) AdsHandler::Instance->ShowInterAds();
            break;
        case AfterWin::GameWinAd:
            GameWinAd();
            break;
    }
    // The step was chosen from the old value, and the counter moves on whichever step ran.
    prefs.SetInt(kWinCount, n + 1);
}

Routine RatePrompt::RequestReview() {
    reviewRunning = true;
    // Reset before the request, because an answer given within the call itself would otherwise be
    // wiped and the wait below would not end.
    reviewAnswered = reviewEnded = false;
    reviewError.clear();
    StoreReviewService& review = Services::StoreReview();
    // The answers may come on a later frame, after this behaviour is gone.
    std::weak_ptr<bool> live = alive;
    review.RequestReview([this, live](const std::string& error) {
        if (auto l = live.lock(); !l || !*l) return;
        reviewError = error;
        reviewAnswered = true;
    });
    co_await WaitUntil([this] { return reviewAnswered; });
    // An empty error means the request was granted; any other text ends the flow without a launch.
    if (!reviewError.empty()) {
        Log::Info("Review request failed: " + reviewError);
        reviewRunning = false;
        co_return;
    }
    _playReviewInfo = true;
    review.LaunchReview([this, live] {
        if (auto l = live.lock(); l && *l) reviewEnded = true;
    });
    co_await WaitUntil([this] { return reviewEnded; });
    _playReviewInfo = false;
    reviewRunning = false;
}

void RatePrompt::ShowRatePopup() {
    GameManager* gm = GameManager::instance;
    Node* menu = gm ? gm->general.mainMenu.Get() : nullptr;
    if (!gm || !gm->general.ratePopup.IsSet() || !menu) {
        Log::Error("No rate popup template; the rate prompt is skipped");
        return;
    }
    // The copy becomes a sibling of the main menu, not its child.
    Node* copy = Instantiate(gm->general.ratePopup, menu->parent());
    if (!copy) return;
    spawnedRatePopup = copy;
    auto bind = [copy](const char* path, auto fn) {
        Node* n = copy->Find(path);
        Button* b = n ? n->GetComponent<Button>() : nullptr;
        if (!b) {
            Log::Error(fmt::format("The rate popup has no button at {}", path));
            return;
        }
        // Listeners that came along with the template are dropped, so a press runs just the
        // handler bound here.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(fn);
    };
    bind("PopupBg/RateBtn", [this] { RateBtnPressed(); });
    bind("PopupBg/Nothanks", [this] { CloseRatePopup(); });
    // Activated last, with the buttons already bound. A missing button is logged but does not keep
    // the popup from showing.
    copy->SetActive(true);
}

void RatePrompt::RateBtnPressed() {
    if (AppstoreHandler* store = GetComponent<AppstoreHandler>())
        store->OpenAppInStore();
    else
        Log::Error("No AppstoreHandler next to the rate prompt; the store page is not opened");
    // Each schedule reads its own flag. With just one of them written, the other schedule would go
    // on opening the popup.
    Prefs::Shared().SetString(SharedPref::RateUs, "true");
    Prefs::Shared().SetString(kIsRate, "true");
}

void RatePrompt::CloseRatePopup() {
    if (Node* n = spawnedRatePopup.Get()) Destroy(n);
    spawnedRatePopup = {};
    NoteBreak();
    GameWinAd();  // refused by the cap, since the prompt was just up
}

void RatePrompt::DoSbr() {
    Prefs& prefs = Prefs::Shared();
    const int m = prefs.GetInt(SharedPref::GameWinCount, 0) + 1;
    const int rc = prefs.GetInt(SharedPref::RateCounter, 0);
    const bool canRate = prefs.GetString(SharedPref::CanRate, "NO") == "YES";
    const bool rateUs = prefs.GetString(SharedPref::RateUs, "false") == "true";
    // Returns before the counter is stored, so wins do not advance it while rating is not allowed.
    if (!canRate) {
        GameWinAd();
        return;
    }
    // A counter of 0 would divide by zero and -1 overflow at the bottom of the range; both
    // read as the plain test the log line stands for.
    const bool divisible = rc == 0 ? m == 0 : (rc == -1 ? true : m % rc == 0);
    // The divisibility and rc go to the log alone; SbrFor picks the step from m and the two flags.
    Log::Error(fmt::format("doneRate is {}", rateUs ? "True" : "False"));
    Log::Error(fmt::format("gvc is {}", m));
    Log::Error(fmt::format("rc is {}", rc));
    Log::Error(fmt::format("gvC % rc == 0 {}", divisible ? "True" : "False"));
    switch (SbrFor(canRate, rateUs, m)) {
        case SbrStep::ReviewFlow:
            Log::Error("native rate us open");
            NoteBreak();
            StartRoutine(RequestReview());
            break;
        case SbrStep::GameWinAd:
        case SbrStep::GameWinAdOnly:
            Log::Error("inter ads open");
            GameWinAd();
            break;
        case SbrStep::RatePopup:
            Log::Error("custome rate us open");
            NoteBreak();
            ShowRatePopup();
            break;
    }
    prefs.SetInt(SharedPref::GameWinCount, m);
}
