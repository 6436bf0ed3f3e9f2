/*
 * Plays the level-complete popup as a state machine that is re-evaluated from the live popups on
 * each tick, with a few flags remembering what this visit has finished. Begin must run before the
 * first Tick of a visit. Tick lets a running gesture or tap gap finish, then deals with the small
 * popups, the required unlock, the coins video, one further purchase and the continue button, in
 * that order. Helpers returning true have used the tick, so Tick answers Busy and later steps
 * wait.
 */
#include "app/UnlockPlayer.h"

#include "app/BotFinger.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/GameManager.h"
#include "game/progression/NotEnoughPopup.h"
#include "game/progression/UnlockDishBarConfig.h"
#include "game/progression/WatchVideoPopup.h"
#include "game/progression/WinPopupHandler.h"
#include "platform/Services.h"

namespace {
using BotFinger::kTapGap;
// Ticks spent on a gesture or tap gap return before the counter, so a visit can last longer than
// 3600 frames.
constexpr int kVisitTimeout = 60 * 60;  // frames before a visit counts as stuck

bool Shown(const Node* n) {
    return n && n->activeInHierarchy();
}
template <class T>
bool ShownC(const Handle<T>& c) {
    return c && c->node()->activeInHierarchy();
}
}  // namespace

// Resets the state of one visit only; coinsSpent, replays and purchases keep adding up across
// visits. The initial cooldown holds off the first tap.
void UnlockPlayer::Begin() {
    cooldown = kTapGap;
    frames = 0;
    furtherDone = false;
    wantDish = wantVar = -1;
    videoDone = false;
    videoWait = 0;
    actions.clear();
    gesture.clear();
}

// False for a null node or a refused click, and then no gap starts, so the caller may try again on
// the next tick.
bool UnlockPlayer::Tap(const Node* n) {
    if (!n || !Input::ClickNode(n)) return false;
    cooldown = kTapGap;
    return true;
}

// False also when the bar, the list or a rect is absent, so callers go on to tap the bar in that
// case.
bool UnlockPlayer::ScrollToShow(const Node* bar) {
    WinPopupHandler* wp = GameManager::instance ? GameManager::instance->wPh.Get() : nullptr;
    ScrollRect* list = wp ? wp->reciepyWindow.Get() : nullptr;
    auto* trt = bar ? bar->GetComponent<RectTransform>() : nullptr;
    auto* vrt = list ? list->GetComponent<RectTransform>() : nullptr;
    if (!trt || !vrt) return false;
    const glm::vec4 v = vrt->WindowRect();
    const float dy = BotFinger::ScrollDragToShow(trt->WindowRect(), v, 20.0f);
    if (dy == 0.0f) return false;
    // The drag starts at the middle of the list: a rect of (100, 200, 300, 400) gives the point
    // (250, 400).
    BotFinger::StartVerticalDrag(gesture, {v.x + v.z * 0.5f, v.y + v.w * 0.5f}, dy);
    return true;
}

// One further recipe per win: the cheapest locked one above the next level, bought only
// when what is left still pays for the recipes the next milestone will require.
bool UnlockPlayer::BuyFurther() {
    WinPopupHandler* wp = GameManager::instance->wPh.Get();
    const int coins = GameManager::GetCoinsCount();
    // The choice is made once per visit and kept, because switching dish, scrolling and tapping
    // take several ticks.
    if (wantDish < 0) {
        int reserve = 0, bestPrice = 0;
        for (DishCode code : kAllDishCodes) {
            const auto* vars = GameProgress::GetDishVariants(code);
            if (!vars) continue;
            for (const VData& v : *vars) {
                if (GameProgress::IsVariantUnlocked(code, v.id)) continue;
                if (v.unlockLevel == wp->nextDUnlkLvl && v.unlockLevel > wp->nextLevel)
                    reserve += v.unlockPrice;
                if (v.unlockLevel <= wp->nextLevel) continue;
                // The strict comparison keeps the first variant found when prices are equal.
                if (wantDish < 0 || v.unlockPrice < bestPrice) {
                    wantDish = static_cast<int>(code);
                    wantVar = v.id;
                    bestPrice = v.unlockPrice;
                }
            }
        }
        // With 100 coins, a price of 30 and a reserve of 60, the 70 left are enough; with 80 coins
        // only 50 would remain, so nothing is bought.
        if (wantDish < 0 || coins - bestPrice < reserve) {
            furtherDone = true;
            return false;
        }
    }
    if (wp->curDCode != wantDish) {
        // The dish code doubles as the index into the side bar buttons, so the two orders must
        // match.
        const auto i = static_cast<std::size_t>(wantDish);
        if (i >= wp->sideBarBtns.size() || !Tap(wp->sideBarBtns[i]->node())) furtherDone = true;
        return !furtherDone;
    }
    UnlockDishBarConfig* bar = nullptr;
    for (std::size_t k = 0; k < wp->allBars.size(); ++k)
        if (UnlockDishBarConfig* b = wp->BarAt(k); b && Shown(b->node()) && b->myData.id == wantVar)
            bar = b;
    if (!bar || !ShownC(bar->myBtn)) {
        furtherDone = true;
        return false;
    }
    if (ScrollToShow(bar->node())) return true;
    const int price = bar->myData.unlockPrice;
    if (Tap(bar->myBtn->node())) {
        actions.push_back(fmt::format("{}#{} coins {} (ahead)",
                                      ToString(static_cast<DishCode>(wantDish)), wantVar, price));
        coinsSpent += price;
        ++purchases;
    }
    // One attempt per visit, whether or not the tap was accepted.
    furtherDone = true;
    return true;
}

// Every fifth win the bot takes the popup's offer of the level's coins again for a video, as
// a player now and then does, when the ad service has one ready. True while that is going on.
bool UnlockPlayer::CoinsVideo(WinPopupHandler& wp) {
    GameManager* gm = GameManager::instance;
    WatchVideoPopup* wvp = gm ? gm->wVP.Get() : nullptr;
    if (!wvp || wp.curLevel % 5 != 0) {
        videoDone = true;
        return false;
    }
    if (Shown(wvp->node())) {
        // While the offer is closing, the tick is used up so that nothing behind it is tapped.
        if (wvp->Closing()) return true;
        // Paid, or a video that never came (given ten seconds): close the offer and go on.
        if (wp.count != 0 || ++videoWait > 600) {
            if (wp.count != 0) actions.push_back(fmt::format("coins video +{}", wp.gainedCoins));
            videoDone = true;
            Tap(wvp->node()->Find("Panel/NoThanksBtn"));
            return true;
        }
        Button* watch = wvp->get2xBtn.Get();
        if (watch && watch->IsInteractable() && Services::Ads().RewardedReady()) Tap(watch->node());
        return true;  // the video is on; the bot's service handling waits it out
    }
    Button* offer = wp.tripleRewardBtn.Get();
    // A zero count means the extra coins have not been paid yet; after payment this falls through
    // and the step ends.
    if (wp.count == 0 && offer && Shown(offer->node()) && offer->IsInteractable() &&
        Services::Ads().RewardedReady()) {
        Tap(offer->node());
        return true;
    }
    videoDone = true;
    return false;
}

UnlockPlayer::Outcome UnlockPlayer::Tick() {
    if (BotFinger::Step(gesture, cooldown)) return Outcome::Busy;
    if (++frames > kVisitTimeout) return Outcome::Stuck;
    GameManager* gm = GameManager::instance;
    WinPopupHandler* wp = gm ? gm->wPh.Get() : nullptr;
    if (!wp) return Outcome::Stuck;

    // A refusal that only tells a level: OK.
    if (Node* menu = gm->general.mainMenu.Get(); menu && menu->parent()) {
        Node* ui = menu->parent();
        for (std::size_t i = 0; i < ui->childCount(); ++i) {
            Node* c = ui->GetChild(i);
            if (c->name == "NotAvailablePopup" && Shown(c)) {
                Tap(c->Find("Panel/OkBtn"));
                return Outcome::Busy;
            }
        }
    }
    if (NotEnoughPopup* ne = gm->notEnoughPopup.Get(); ne && Shown(ne->node())) {
        // The videos did it: the popup stays up until closed.
        if (wp->allowContinue) {
            Tap(ne->closebtn ? ne->closebtn->node() : nullptr);
            return Outcome::Busy;
        }
        Button* ads = ne->adsbtn.Get();
        if (ads && ads->IsInteractable() && Services::Ads().RewardedReady()) {
            if (Tap(ads->node())) actions.push_back("video");
            return Outcome::Busy;
        }
        // Reached when no rewarded video can be started; replaying the level is the other way to
        // get coins.
        if (Tap(ne->Replaybtn->node())) {
            actions.push_back(fmt::format("replay ({} coins)", GameManager::GetCoinsCount()));
            ++replays;
            return Outcome::Replayed;
        }
        return Outcome::Busy;
    }
    // Checked after the small popups, so one of those still showing is handled even if the main
    // popup is hidden.
    if (!Shown(wp->node())) return Outcome::Continued;

    if (wp->iswinPopup && !wp->allowContinue) {
        UnlockDishBarConfig* due = nullptr;
        for (std::size_t k = 0; k < wp->allBars.size(); ++k)
            if (UnlockDishBarConfig* b = wp->BarAt(k);
                b && Shown(b->node()) && b->canUnlock && ShownC(b->myBtn))
                due = b;
        // No bar is ready to unlock yet, so wait; the visit timeout ends this if none ever
        // appears.
        if (!due) return Outcome::Busy;
        if (ScrollToShow(due->node())) return Outcome::Busy;
        const int price = due->myData.unlockPrice;
        // Read before the tap. The tap is sent even when coins are short, but only an affordable
        // one is recorded as a purchase.
        const bool affordable = GameManager::GetCoinsCount() >= price;
        if (Tap(due->myBtn->node()) && affordable) {
            actions.push_back(fmt::format("{}#{} coins {}",
                                          ToString(static_cast<DishCode>(wp->curDCode)),
                                          due->myData.id, price));
            coinsSpent += price;
            ++purchases;
        }
        return Outcome::Busy;
    }
    // The video comes before the further purchase so that its coins can count towards it.
    if (wp->iswinPopup && !videoDone && CoinsVideo(*wp)) return Outcome::Busy;
    if (!furtherDone && BuyFurther()) return Outcome::Busy;
    // Busy is returned even after this tap; Continued follows only once the popup is seen hidden.
    if (Shown(wp->continueBtn.Get())) Tap(wp->continueBtn.Get());
    return Outcome::Busy;
}
