/*
 * Plays carhop by itself, one Tick per frame, through injected taps, holds and drags, reading the
 * game's own objects to decide what to press. Each Tick first lets BotFinger finish the gesture or
 * pause in progress, then clears overlays, checks the step timeout, handles the level-complete
 * popup, and only then runs the current step. A round goes from the menu through the order, the
 * kitchen and the payment back to the menu, or leaves by the quit popup when the scene has no
 * kitchen or no cash handler. Cooking hangs off the kitchen step: Cook picks at most one action
 * per call from the dish's current state. Progress lives in frame counters, running totals and log
 * lines, which Summary turns into the final report.
 */
#include "app/Autoplay.h"

#include "app/BotFinger.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/DishCode.h"
#include "game/core/GameManager.h"
#include "game/kitchen/BottleHandler.h"
#include "game/kitchen/CheckPointTopping.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/kitchen/DishVariantConfig.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/orders/MenuItemConfig.h"
#include "game/orders/OrderHandler.h"
#include "game/orders/OrderItemConfig.h"
#include "game/orders/OrderMachine.h"
#include "game/presentation/CameraController.h"
#include "game/presentation/PrivacyPolicyScript.h"
#include "game/presentation/StationPanel.h"
#include "game/progression/TutorialManager.h"
#include "game/progression/WinPopupHandler.h"
#include "game/services/AdsHandler.h"
#include "game/services/ConsentFormView.h"
#include "game/services/HouseAdsView.h"
#include "game/services/RatePrompt.h"
#include "game/services/ReviewDialog.h"
#include "game/serving/CashHandler.h"
#include "game/serving/CollectionHandler.h"

namespace {
// The comparison in Tick is inclusive, so if the game manager is first seen at frame 100, frames
// 100 to 102 are skipped and 103 is the first that may act.
constexpr int kSettleFrames = 2;
using BotFinger::kTapGap;
// Counted at 60 frames per second, so 2400 frames are 40 s. The failure message divides by 60
// again, so keep this a multiple of 60 or the reported seconds are rounded down.
constexpr int kStepTimeout = 60 * 40;  // frames before a step counts as stuck
constexpr int kLookAtCounter = 90;     // frames the bot looks at a counter it cannot cook at

// A handle whose node is gone counts as inactive, so callers can poll things that may be destroyed
// between frames.
bool Active(const Handle<Node>& h) {
    Node* n = h.Get();
    return n && n->activeInHierarchy();
}

// Null when the parent is gone or has no such child. Tap accepts null, so the result can be passed
// straight on.
Node* Child(const Handle<Node>& parent, const char* path) {
    Node* p = parent.Get();
    return p ? p->Find(path) : nullptr;
}

// A station's screen panel takes taps once the camera rests there; null means no panel.
bool PanelReady(const Handle<Node>& panel) {
    Node* n = panel.Get();
    if (!n || !n->activeInHierarchy()) return false;
    const auto* sp = n->GetComponent<StationPanel>();
    return !sp || sp->CameraAtStation();
}

// The camera rests at the station: it is current, and the main camera is not blending to it.
bool CameraRestsAt(CamPos station) {
    // curCamPos alone is not enough: it names the station while the camera may still be travelling
    // there. The blend and the actual position are therefore checked as well.
    CameraController* cc = CameraController::instance;
    if (!cc || cc->curCamPos != station) return false;
    Camera* cam = cc->mainCam.Get();
    const CameraBrain* brain = cam ? cam->GetComponent<CameraBrain>() : nullptr;
    // A camera without a brain has no blend to wait for, so only its position decides.
    if (brain && (brain->IsBlending() || brain->IsDrivenByTimeline())) return false;
    const VirtualCamera* v = cc->curCinCam.myCam.Get();
    if (!cam || !v) return false;
    // The limit applies to the squared distance: 1e-6 means the two positions are less than 0.001
    // units apart.
    const glm::vec3 d = cam->node()->position() - v->node()->position();
    return glm::dot(d, d) < 1e-6f;
}
}  // namespace

// The line goes to the engine log first and is moved into the list last; the other way round would
// log an emptied string. Summary prints the list in this order.
void Autoplay::Note(std::string line) {
    Log::Info("autoplay: " + line);
    log.push_back(std::move(line));
}

// Ends the whole run, not just the round: done makes every later Tick return at once, and the
// reason stays in the log for Summary.
void Autoplay::Fail(const std::string& why) {
    Note("FAILED: " + why);
    failed = true;
    done = true;
    step = Step::Finished;
}

// Steps are changed through here so that the timeout starts afresh and the next press waits a tap
// gap. Entering the step that is already running is allowed and just renews its time.
void Autoplay::Enter(Step s) {
    step = s;
    stepStartFrame = frame;
    cooldown = kTapGap;
}

// False means nothing was pressed, either because there is no node or because Input refused the
// click. Callers change their state only on true, so a refused tap is simply tried again on a
// later frame.
bool Autoplay::Tap(const Node* n) {
    if (!n || !Input::ClickNode(n)) return false;
    cooldown = kTapGap;
    return true;
}

// Drags the scroll view that holds target until target is inside its viewport; true while
// a drag is still needed.
bool Autoplay::DragToShow(const Node* target) {
    // Works only on the order screen's menu list. With no such list, or a target without a
    // rectangle, it reports that no drag is needed.
    OrderMachine* om = OrderMachine::instance;
    ScrollRect* scroll = om ? om->menuScrolRect.Get() : nullptr;
    auto* trt = target ? target->GetComponent<RectTransform>() : nullptr;
    auto* vrt = scroll ? scroll->GetComponent<RectTransform>() : nullptr;
    if (!trt || !vrt) return false;
    const glm::vec4 v = vrt->WindowRect();
    const float dy = BotFinger::ScrollDragToShow(trt->WindowRect(), v, 40.0f);
    if (dy == 0.0f) return false;
    // Counts drags across frames; the order step sets it back to 0 once the plus button can be
    // reached. The 41st drag without that ends the run instead of scrolling for ever.
    if (++drags > 40) {
        Fail("dragging the menu does not bring the card into view");
        return false;
    }
    // Only queues the movement, starting at the middle of the viewport. The following Ticks play
    // it out before they do anything else, and the caller then asks again whether the card is
    // visible.
    BotFinger::StartVerticalDrag(gesture, {v.x + v.z * 0.5f, v.y + v.w * 0.5f}, dy);
    return true;
}

// Deals with whatever covers the game, one overlay per call. True means an overlay is up, even if
// nothing could be pressed this frame, and Tick then keeps the round's step from tapping through
// it. The flags and counters set here are only for the log and the summary, apart from
// privacyAccepted, which also stops a second press.
bool Autoplay::MeetServices() {
    // The loading screen: its privacy popup, once the accept button has unlocked.
    if (Scene* scene = Engine::Get().ActiveScene()) {
        Node* pp = scene->Root()->FindDeep("PrivacyPolicy");
        auto* script = pp ? pp->GetComponent<PrivacyPolicyScript>() : nullptr;
        if (script && pp->activeInHierarchy()) {
            Button* accept = script->startBtn.Get();
            // The popup can stay active for some frames after the press. privacyAccepted keeps
            // those frames from pressing Accept again while they still count as covered.
            if (!privacyAccepted && accept && accept->IsInteractable() && Tap(accept->node())) {
                privacyAccepted = true;
                Note(fmt::format("privacy policy shown; pressed Accept after {:.2f} s",
                                 frame / 60.0));
            }
            return true;
        }
    }
    AdsHandler* ads = AdsHandler::Instance;
    if (!ads) return false;
    Node* root = ads->node();
    if (Node* form = root->FindDeep("ConsentForm"); form && form->GetComponent<ConsentFormView>())
        if (Node* f = form->GetComponent<ConsentFormView>()->form.Get(); f && f->activeSelf()) {
            if (Tap(f->FindDeep("AcceptBtn"))) {
                consentAccepted = true;
                Note("consent form shown; pressed \"Show recipe cards\"");
            }
            return true;
        }
    if (Node* rd = root->FindDeep("ReviewDialog"))
        if (auto* dialog = rd->GetComponent<ReviewDialog>())
            if (Node* d = dialog->dialog.Get(); d && d->activeSelf()) {
                if (Tap(d->FindDeep("Star5"))) {
                    ++reviewsAnswered;
                    Note("  review dialog \"Enjoying Carhop?\"; gave five stars");
                }
                return true;
            }
    // The first house-ads view in the list is used; later ones are ignored.
    HouseAdsView* view = nullptr;
    for (const Handle<Node>& h : ads->adsConfigs)
        if (Node* n = h.Get(); n && !view) view = n->GetComponent<HouseAdsView>();
    if (view) {
        Node* banner = view->banner.root.Get();
        if (!bannerSeen && banner && banner->activeInHierarchy()) {
            bannerSeen = true;
            Note("banner strip shown at the bottom");
        }
        // At most one card is followed. Should several be active, the last in this list wins:
        // app-open before rewarded before interstitial.
        const HouseAdsView::Card* up = nullptr;
        for (const HouseAdsView::Card* c : {&view->interstitial, &view->rewarded, &view->appOpen})
            if (Node* n = c->root.Get(); n && n->activeInHierarchy()) up = c;
        if (!up) {
            // -1 stands for no card up. A rewarded video has no button the bot presses, so its
            // disappearance after having been seen is what counts it as watched.
            cardUpSince = -1;
            if (watchingRewarded) {
                watchingRewarded = false;
                ++rewardedWatched;
                Note("  rewarded video watched to the end; it closed itself");
            }
        } else {
            // Runs once per appearance of a card. An interstitial during a running level is only
            // counted, while one outside a level is filed under the current level, or under 0 when
            // there is no game manager yet.
            if (cardUpSince < 0) {
                cardUpSince = frame;
                if (up == &view->interstitial) {
                    const GameManager* gm = GameManager::instance;
                    if (gm && gm->LevelRunning())
                        ++interstitialsInLevel;
                    else
                        interstitialLevels.push_back(gm ? gm->curLevel : 0);
                }
            }
            // Seconds since the bot first saw the card, e.g. 330 frames later gives 5.5 s.
            const double shown = (frame - cardUpSince) / 60.0;
            Node* close = up->closeBtn.Get() ? up->closeBtn->node() : nullptr;
            if (up == &view->rewarded) {
                watchingRewarded = true;
                return true;  // watched to the end: it closes itself and pays
            }
            // The close button's node is inactive at first, so until it shows, the calls fall
            // through to the return below and just wait.
            if (close && close->activeInHierarchy() && Tap(close)) {
                if (up == &view->interstitial) {
                    ++interstitialsClosed;
                    Note(
                        fmt::format("  interstitial counted down; closed it {:.1f} s after it "
                                    "came up, once its close button showed",
                                    shown));
                } else {
                    ++appOpensClosed;
                    Note("  app-open card; pressed \"To the kitchen\"");
                }
            }
            return true;
        }
    }
    if (GameManager* gm = GameManager::instance)
        if (auto* prompt = gm->GetComponent<RatePrompt>())
            if (Node* popup = prompt->spawnedRatePopup.Get(); popup && popup->activeInHierarchy()) {
                if (Tap(popup->Find("PopupBg/Nothanks"))) {
                    ++ratePopupsClosed;
                    Note("  rate popup; pressed \"No thanks\"");
                }
                return true;
            }
    // A one-time observation that presses nothing and does not hold up the round, which is why it
    // comes last and the method still returns false.
    if (bannerSeen && !controlsLifted && GameManager::instance && view)
        if (Node* btns = GameManager::instance->general.menuBottomBtns.Get()) {
            auto* b = btns->GetComponent<RectTransform>();
            auto* strip = view->banner.root.Get() ? view->banner.root->GetComponent<RectTransform>()
                                                  : nullptr;
            // The rectangles hold x, y, width and height with y growing downwards. Buttons at y
            // 800 with height 60 end at 860, so with a strip starting at 870 they count as lifted.
            glm::vec4 br, sr;
            if (b && strip && btns->activeInHierarchy() && b->WindowRect(br) &&
                strip->WindowRect(sr) && br.y + br.w <= sr.y) {
                controlsLifted = true;
                Note("  bottom buttons lifted above the banner");
            }
        }
    return false;
}

// The first visible order card whose tick is still hidden, in list order. Cards without a tick
// image are passed over, and null means there is nothing to press at the moment.
OrderItemConfig* Autoplay::NextUntickedCard() const {
    OrderMachine* om = OrderMachine::instance;
    if (!om) return nullptr;
    for (auto& h : om->objItemConf) {
        OrderItemConfig* o = h.Get();
        if (!o || !o->node()->activeInHierarchy()) continue;
        Node* tick = o->tickImg.Get();
        if (tick && !tick->activeSelf()) return o;
    }
    return nullptr;
}

// One frame of the bot. The order of the checks matters: a gesture must finish before anything new
// is pressed, overlays come before the timeout, and the popup comes before the steps.
void Autoplay::Tick() {
    if (done) return;
    ++frame;
    if (BotFinger::Step(gesture, cooldown)) return;  // a drag first, then the pause after it
    if (MeetServices()) {
        // An overlay neither uses up the step's time nor renews it fully: at least half the
        // timeout is left afterwards. A step begun at frame 1000 and covered at frame 3000 has its
        // start moved to 1800, so 1200 of its 2400 frames remain.
        stepStartFrame = std::max(stepStartFrame, frame - kStepTimeout / 2);
        return;
    }
    if (frame - stepStartFrame > kStepTimeout && step != Step::Finished) {
        std::string at;
        // In the kitchen the step number says little, so the message adds the counter, the combo,
        // the count of applied ingredients (-1 without a dish) and the flags Cook waits on.
        if (DishMachinesHandler* h = DishMachinesHandler::instance;
            h && step == Step::FollowKitchen)
            if (const DishMachineConfig* d = h->curDMC.Get()) {
                const DishVariantConfig* v = d->spawnedDVC.Get();
                at = fmt::format(" ({}, combo {}, {} applied, flags {}{}{}{}{}{})",
                                 ToString(d->myName), fmt::join(d->c_D_IngCombo, "-"),
                                 v ? v->appliedIngCount : -1, d->isrotating, d->toppingSelected,
                                 d->isColorFilled, d->canfillGlass, d->canMoveToWrapPoint,
                                 d->inprocess);
            }
        Fail(fmt::format("stuck for {} s at step {}{}", kStepTimeout / 60, static_cast<int>(step),
                         at));
        return;
    }
    GameManager* gm = GameManager::instance;
    if (!gm) {
        if (frame > 60 * 60) Fail("the game scene has no game controller");
        return;
    }
    // Nothing is tapped before the game scene's first frames have put up what it shows at
    // start (the reminders question), or that would catch the press meant for the menu.
    if (gm != seenGameManager) {
        // A different game manager means the game scene was loaded again, so the settling frames
        // are counted anew.
        seenGameManager = gm;
        gameSceneFrame = frame;
    }
    if (frame - gameSceneFrame <= kSettleFrames) return;
    // The first start asks whether reminders may be posted; a bot does not agree for anyone.
    if (Scene* scene = gm->node()->scene()) {
        Node* ask = scene->Root()->FindDeep("NotificationsPermission");
        if (ask && ask->activeInHierarchy()) {
            if (Tap(ask->FindDeep("NotNowBtn"))) Note("reminders asked about; pressed Not now");
            return;
        }
    }
    // Both run whatever the step is: portions can arrive and the popup can open at any point of
    // the round. While the popup is handled, the interrupted step's timeout keeps running.
    WatchCollection();
    if (WinPopupTick()) return;
    switch (step) {
        case Step::WaitMenu: {
            Node* play = Child(gm->general.mainMenu, "PlayBtn");
            CameraController* cc = CameraController::instance;
            // The menu can be active while the camera is still on its way back to it. Without a
            // camera controller there is nothing to wait for.
            if (!Active(gm->general.mainMenu) || !play || (cc && cc->curCamPos != CamPos::Play))
                return;
            if (Tap(play)) {
                Note(fmt::format("round {}: pressed Play on the main menu (level {})", round + 1,
                                 GameManager::GetHighestLevel()));
                Enter(Step::WaitOrderStation);
            }
            return;
        }
        case Step::WaitOrderStation: {
            CameraController* cc = CameraController::instance;
            if (!Active(gm->general.backPanel)) return;
            if (Active(gm->general.mainMenu)) {
                Fail("the main menu is still shown at the order station");
                return;
            }
            if (cc && cc->curCamPos != CamPos::Menu) {
                Fail("the camera is not at the order station");
                return;
            }
            Note(fmt::format(
                "  camera settled at the order station after {:.1f} s; in-level bar shown",
                (frame - stepStartFrame) / 60.0));
            lineCards = linePresses = 0;
            // The press counters run over all rounds, so their values are kept here and subtracted
            // later: 12 before and 17 after make 5 portions in this order.
            pressesBefore = plusPresses;
            wrongBefore = wrongPresses;
            Enter(Step::TakeOrder);
            return;
        }
        case Step::TakeOrder: {
            OrderHandler* oh = OrderHandler::instance;
            OrderMachine* om = OrderMachine::instance;
            if (!oh || !om) {
                Fail("no order screen");
                return;
            }
            // A press is judged on a later frame, once it has had time to take effect. pendingCard
            // is only compared with the cards on screen and the amount is read through the card's
            // handle; if the line has already changed and no card matches, nothing is counted.
            if (pendingCard) {  // check what the last plus did
                for (auto& h : om->objItemConf)
                    if (OrderItemConfig* o = h.Get();
                        o && o->refMenuItemConf.Get() == pendingCard) {
                        if (o->refMenuItemConf->myInfo.amount != pendingAmount) {
                            ++wrongPresses;
                            Note(fmt::format(
                                "  a plus press did not count (amount {} instead of {})",
                                o->refMenuItemConf->myInfo.amount, pendingAmount));
                        }
                    }
                pendingCard = nullptr;
            }
            // Looked at only after the pending press has been checked, so the last plus of the
            // order is still judged.
            if (oh->orderComplete) {
                ++ordersTaken;
                Note(fmt::format(
                    "  order taken: {} dish line(s), {} plus press(es), {} wrong; "
                    "interaction {}",
                    oh->linesPresented, plusPresses - pressesBefore, wrongPresses - wrongBefore,
                    InteractionHandler::AllowInteraction ? "on" : "off"));
                roundLines = oh->linesPresented;
                roundPortions = plusPresses - pressesBefore;
                kitchenLine = 0;
                lineCounter = nullptr;
                // Remembers how many orders the kitchen had closed, so that FollowKitchen can tell
                // this order's close from earlier ones.
                if (DishMachinesHandler* h = DishMachinesHandler::instance)
                    closedBefore = h->ordersClosed;
                Enter(Step::FollowKitchen);
                return;
            }
            // An active Next means the game accepts the line as complete, so it is pressed before
            // looking for more cards.
            Button* next = om->nextBtn.Get();
            if (next && next->IsInteractable()) {
                if (Tap(next->node())) {
                    ++linesTaken;
                    Note(fmt::format("  dish line {} ({}): {} card(s), {} press(es), Next",
                                     oh->linesPresented, om->myCurOrderMenu.elementName, lineCards,
                                     linePresses));
                    lineCards = linePresses = 0;
                }
                return;
            }
            OrderItemConfig* card = NextUntickedCard();
            if (!card) return;  // the screen is between lines
            MenuItemConfig* menu = card->refMenuItemConf.Get();
            Button* plus = menu ? menu->plus.Get() : nullptr;
            if (!plus) {
                Fail("an order card has no menu card");
                return;
            }
            // The button may be locked for a moment; waiting costs nothing, since the step timeout
            // limits it.
            if (!plus->IsInteractable()) return;
            if (DragToShow(plus->node())) return;
            glm::vec2 at;
            if (!Input::ScreenPositionOf(plus->node(), at)) {
                Fail("a menu card's plus button cannot be reached");
                return;
            }
            drags = 0;
            if (menu->myInfo.amount == 0) ++lineCards;
            if (Tap(plus->node())) {
                ++plusPresses;
                ++linePresses;
                pendingCard = menu;
                // The amount expected after the press, e.g. 3 when the card shows 2 now. It is
                // read after Tap, so it relies on the click being handled after this call; a click
                // that counted at once would make it one too high.
                pendingAmount = menu->myInfo.amount + 1;
            }
            return;
        }
        case Step::FollowKitchen:
            FollowKitchen();
            return;
        case Step::WaitPayment: {
            CashHandler* cash = CashHandler::Instance();
            if (!cash || !cash->canDoPayment) return;
            const bool card = cash->randMachine == 0;
            // The two ways to pay are ready at different signs: the card terminal by its own
            // panel, the cash drawer by the camera having come to rest.
            if (card ? !PanelReady(cash->cCardObj) : !CameraRestsAt(CamPos::CashMachine)) return;
            roundBill = cash->TotalPrice();
            roundByCard = card;
            typed.clear();
            // Now and then the bot gives too much in cash on purpose, to exercise taking a note
            // back. A card payment draws no number here, so the sequence of choices depends on how
            // earlier rounds were paid.
            overGive = !card && choices.Int(5) == 0;
            overGaveOnce = false;
            // Three states: 0 when no extra note is out, the note's worth while it is with the
            // customer, and -1 while it is on its way back. PayCash depends on all three.
            overGiven = 0;
            Note(fmt::format(
                "  payment open: bill {}, {}", roundBill,
                card ? "by card" : fmt::format("in cash, change {}", cash->MyChange())));
            Enter(card ? Step::PayByCard : Step::PayInCash);
            return;
        }
        case Step::PayByCard:
            PayCard();
            return;
        case Step::PayInCash:
            PayCash();
            return;
        case Step::WaitWin: {
            // The menu, the coin bar and the camera all have to be back before the level's line is
            // written, so the coins in it are those shown once the round is over.
            if (!Active(gm->general.mainMenu) || !Active(gm->general.coinBar)) return;
            CameraController* cc = CameraController::instance;
            if (cc && cc->curCamPos != CamPos::Play) return;
            ++levelsWon;
            billsPaid += roundBill;
            {
                // Builds a suffix for the level's line: tutorials 3 and 4 give ", tutorial 3 and
                // 4", and none gives nothing.
                std::string tuts;
                for (int id : roundTuts)
                    tuts += (tuts.empty() ? ", tutorial " : " and ") + std::to_string(id);
                levelLines.push_back(fmt::format(
                    "level {}: {} dish line(s), {} portion(s), bill {}, {}, coins {}{}{}",
                    gm->curLevel, roundLines, roundPortions, roundBill,
                    roundByCard ? "card" : "cash", GameManager::GetCoinsCount(), popupActions,
                    tuts));
                // The popup's actions and the round's tutorials are cleared once written, or they
                // would show up again in the next level's line.
                popupActions.clear();
                tutorialsShown.insert(tutorialsShown.end(), roundTuts.begin(), roundTuts.end());
                roundTuts.clear();
            }
            Note(fmt::format("  level {} won after {:.1f} s of payment; coins {}", gm->curLevel,
                             (frame - stepStartFrame) / 60.0, GameManager::GetCoinsCount()));
            if (++round >= roundsWanted) {
                done = true;
                step = Step::Finished;
            } else {
                Enter(Step::WaitMenu);
            }
            return;
        }
        // The way out for scenes that cannot finish a round by payment; the round still counts
        // towards roundsWanted once the menu is back.
        case Step::OpenQuit: {
            if (!Active(gm->general.backPanel)) return;
            if (Tap(Child(gm->general.backPanel, "BackBtn"))) Enter(Step::Leave);
            return;
        }
        case Step::Leave: {
            Node* quit = gm->general.quitGamePopup.Get();
            if (!quit || !quit->activeInHierarchy()) return;
            if (frame - stepStartFrame < 30) return;  // let the popup open
            Node* leave = quit->FindDeep("LeaveBtn");
            if (Tap(leave)) {
                Note("  quit popup opened; pressed Leave");
                Enter(Step::WaitMenuBack);
            }
            return;
        }
        case Step::WaitMenuBack: {
            if (!Active(gm->general.mainMenu) || !Active(gm->general.coinBar)) return;
            // The menu being shown is not enough: a popup or bar left over it would cover the next
            // round, so that ends the run.
            if (Active(gm->general.quitGamePopup) || Active(gm->general.backPanel)) {
                Fail("the quit popup or the in-level bar stayed up on the main menu");
                return;
            }
            Note(fmt::format("  main menu back after {:.1f} s", (frame - stepStartFrame) / 60.0));
            if (++round >= roundsWanted) {
                done = true;
                step = Step::Finished;
            } else {
                Enter(Step::WaitMenu);
            }
            return;
        }
        case Step::Finished:
            return;
    }
}

// Reports each dish as it lands on the collection counter. dishesOnCounter is how far into
// customerOrder the log has come, and only newer entries are noted.
void Autoplay::WatchCollection() {
    const CollectionHandler* area = CollectionHandler::Instance();
    const std::size_t now = area ? area->customerOrder.size() : 0;
    // A shorter list than before means a new order has begun. After 3 dishes seen and 1 there now,
    // counting restarts and that one is logged as portion 1.
    if (now < dishesOnCounter) dishesOnCounter = 0;  // the counter was cleared
    for (; dishesOnCounter < now; ++dishesOnCounter) {
        const Node* dish = area->customerOrder[dishesOnCounter].Get();
        const Node* place = dish ? dish->parent() : nullptr;
        ++portionsArrived;
        Note(fmt::format("  portion {} arrived at the collection counter: {} on {}{}",
                         dishesOnCounter + 1, dish ? dish->name : "(gone)",
                         place ? place->name : "(no place)",
                         area->AllArrived() ? "" : ", more on the way"));
    }
}

// Closes the books on the counter being watched, both when the next line starts and when the order
// closes. Without a current line it does nothing, so calling it twice does not count anything
// twice.
void Autoplay::EndKitchenLine() {
    if (!lineCounter) return;
    const int portions = lineCounter->portionsStarted;
    portionsSeen += portions;
    if (lineReachedFrame >= 0) {
        ++countersReached;
        Note(fmt::format("  dish line {}: camera at {} after {:.1f} s, {} portion(s) started",
                         kitchenLine, ToString(lineCounter->myName),
                         (lineReachedFrame - lineStartFrame) / 60.0, portions));
        // With finishPortion set, something other than Cook completes the portions, so they do not
        // enter the cooking totals.
        if (!finishPortion) {
            // Unless the counter says it has finished, the portion started last is still open: 3
            // started and not finished counts as 2 cooked.
            const int cooked = lineCounter->FinishedCookingVar ? portions : portions - 1;
            portionsCooked += cooked;
            Note(fmt::format("  dish line {}: {} cooked {} portion(s) in {} step(s)", kitchenLine,
                             ToString(lineCounter->myName), cooked, lineSteps));
        }
    } else {
        Note(fmt::format("  dish line {}: {} set up, the camera had not settled there", kitchenLine,
                         ToString(lineCounter->myName)));
    }
    lineCounter = nullptr;
}

// Watches the kitchen walk the order: a new dish line whenever the handler has taken one more
// off its queue; the camera's arrival at the line's counter; the close with the bill.
void Autoplay::FollowKitchen() {
    DishMachinesHandler* h = DishMachinesHandler::instance;
    if (!h) {
        Note("  no kitchen in this scene");
        Enter(Step::OpenQuit);
        return;
    }
    // Checked before everything about counters, because once the order is closed there is no
    // further line to watch.
    if (h->ordersClosed > closedBefore) {
        EndKitchenLine();
        ++billsLogged;
        Note(fmt::format("  kitchen done: the bill of {} coins goes to the payment", h->lastBill));
        Enter(CashHandler::Instance() ? Step::WaitPayment : Step::OpenQuit);
        return;
    }
    // The order's lines minus those still queued: 3 lines with 1 left in the queue means the
    // second has started.
    const int started = h->machinesCount - static_cast<int>(h->menuToComplete.size());
    DishMachineConfig* d = h->curDMC.Get();
    // The queue can shrink before the new counter has begun its first portion, so a line is taken
    // up only once a portion has started.
    if (started != kitchenLine && d && d->portionsStarted > 0) {
        EndKitchenLine();
        kitchenLine = started;
        ++kitchenLines;
        lineCounter = d;
        lineStartFrame = frame;
        lineReachedFrame = -1;
        lineFinished = 0;
        lineSteps = 0;
        // The number of tutorial requests so far; FollowTutorial compares against it to see
        // whether this line brought a new one.
        tutAsksAtLine = d->Tutorial() ? d->Tutorial()->showRequests : 0;
        Enter(Step::FollowKitchen);  // every line gets the whole step timeout
    }
    // The handler may already point at another counter that has not started. Nothing is tapped
    // until the two agree again.
    if (!lineCounter || d != lineCounter) return;
    if (lineReachedFrame < 0) {
        // Taps are aimed by projecting world points to the screen, so they wait until the camera
        // has stopped at the counter.
        if (!CameraRestsAt(DishMachinesHandler::GetDestPos(d->myName))) return;
        lineReachedFrame = frame;
    }
    // Without the finishPortion hook the bot cooks for itself through Cook; with it, the hook is
    // called instead.
    if (!finishPortion) {
        if (d->FinishedCookingVar) return;
        Cook(*d);
        return;
    }
    Node* preview = d->previewCanvas.Get();
    if (d->FinishedCookingVar || !preview || !preview->activeInHierarchy()) return;
    // lineFinished keeps the hook to one call per started portion, even though the preview stays
    // visible over several frames.
    if (d->portionsStarted > lineFinished) {
        ++lineFinished;
        finishPortion(*d);
        cooldown = kTapGap;
    }
}

// Types the bill one digit per tap and then presses OK. typed holds what has been pressed so far
// and also picks the next digit: for a bill of 62 an empty string asks for 6, and "6" asks for 2.
void Autoplay::PayCard() {
    CashHandler* cash = CashHandler::Instance();
    if (!cash) return;
    const std::string bill = std::to_string(cash->TotalPrice());
    if (typed.size() < bill.size()) {
        const int digit = bill[typed.size()] - '0';
        for (std::size_t i = 0; i < 4 && i < cash->guessBtns.size(); ++i) {
            // The number on each key is read afresh for every digit, so it does not matter if the
            // keys are relabelled between presses.
            const BtnConfig& k = cash->guessBtns[i];
            Button* b = k.myBtn.Get();
            if (k.Assignednumber() != digit || !b) continue;
            // The terminal takes taps once it has faded in.
            if (b->IsInteractable() && Tap(b->node())) typed += bill[typed.size()];
            return;
        }
        Fail(fmt::format("no key of the terminal shows the digit {} of the bill {}", digit, bill));
        return;
    }
    Button* ok = cash->okBtn.myBtn.Get();
    if (cash->PayablePrice() != cash->TotalPrice() || !ok || !ok->IsInteractable()) {
        // A wrong sum ends the run, whereas a correct sum with OK still locked only waits.
        if (cash->PayablePrice() != cash->TotalPrice()) Fail("the typed amount is not the bill");
        return;
    }
    if (Tap(ok->node())) {
        ++cardPayments;
        Note(fmt::format("  typed {} on the terminal, pressed OK", typed));
        Enter(Step::WaitWin);
    }
}

// Gives the change note by note, at most one tap per call. The order of the blocks is the order of
// events: finished, extra note to take back, extra note returning, then the next note to give.
void Autoplay::PayCash() {
    CashHandler* cash = CashHandler::Instance();
    if (!cash) return;
    if (cash->count != 0) {  // the change is exact: the success sequence runs
        ++cashPayments;
        Note(fmt::format("  gave {} in notes{}", cash->notePrice,
                         overGaveOnce ? ", one taken back on the way" : ""));
        Enter(Step::WaitWin);
        return;
    }
    // What is still to be given. It goes below 0 when the customer has been given too much.
    const int owed = cash->MyChange();
    auto noteOf = [cash](int worth) -> Node* {
        for (const CashHandler::BankNote& n : cash->myNotes)
            if (n.Worth() == worth) return n.intractiveNote.Get();
        return nullptr;
    };
    if (overGiven > 0) {
        // Take the extra note back once it rests in its slot; wait while it is on its way.
        for (std::size_t s = 0; s < cash->noteFlypos.size(); ++s) {
            const CashHandler::NotePosInfo& slot = cash->noteFlypos[s];
            // Looks for the occupied slot that holds a note of the extra one's worth. It is tapped
            // only if the node in the slot is also among the used notes, which tells a note at
            // rest from one still flying.
            if (slot.IAmFree() || slot.bankNoteWorth != overGiven) continue;
            for (const Handle<Node>& used : cash->usedNotes)
                if (used.Get() == slot.myPosHolder.Get()) {
                    if (Tap(used.Get())) {
                        ++notesTakenBack;
                        overGiven = -1;  // on its way back
                    }
                    return;
                }
        }
        return;
    }
    if (overGiven < 0) {  // wait until the change owed is whole again, then give it right
        // The change stays negative until the returned note has been taken off again. overGive is
        // then switched off so that the mistake is made once per payment.
        if (owed < 0) return;
        overGiven = 0;
        overGive = false;
        overGaveOnce = true;
    }
    if (owed <= 0) return;  // the last notes are still landing
    int worth = 0;
    // Only the very first note may be the wrong one. For a change of 7 from notes of 1, 5, 10 and
    // 20 this picks 10; with no note above the change it falls through to the proper choice.
    if (overGive && overGiven == 0 && cash->notePrice == 0) {
        // The smallest note worth more than the change: one too many on purpose.
        for (const CashHandler::BankNote& n : cash->myNotes)
            if (n.Worth() > owed && (worth == 0 || n.Worth() < worth)) worth = n.Worth();
        if (worth > 0) overGiven = worth;
    }
    // Always the largest note that still fits: a change of 7 from notes of 1, 5 and 10 is given as
    // 5, 1 and 1 over successive calls.
    if (worth == 0)
        for (const CashHandler::BankNote& n : cash->myNotes)
            if (n.Worth() <= owed && n.Worth() > worth) worth = n.Worth();
    if (worth == 0) {
        Fail(fmt::format("no note in the drawer fits a change of {}", owed));
        return;
    }
    if (cash->CheckEmptySpot() < 0) return;  // every slot taken: wait for one to free up
    if (!Tap(noteOf(worth))) Fail(fmt::format("the drawer's {} cannot be reached", worth));
}

// The level-complete popup, whenever it opens: unlock what it asks for, then back to the menu.
// One campaign line per visit: "level 5: bill 62, coins 230, Don#3 coins 50".
bool Autoplay::WinPopupTick() {
    // True means the popup has taken this frame and the step must not run. inWinPopup marks a
    // visit in progress, so the popup is followed to its end even when its node is no longer
    // active.
    GameManager* gm = GameManager::instance;
    WinPopupHandler* wp = gm ? gm->wPh.Get() : nullptr;
    if (!inWinPopup) {
        if (!wp || !wp->node()->activeInHierarchy() || !wp->iswinPopup) return false;
        inWinPopup = true;
        unlocks.Begin();
        Note(fmt::format("  level {} won: the level-complete popup is up", wp->curLevel));
    }
    // Read before the unlock player moves, so the line written below does not depend on what that
    // tick does to the popup.
    const int level = wp ? wp->curLevel : 0;
    const int bill = wp ? wp->gainedCoins : 0;
    switch (unlocks.Tick()) {
        case UnlockPlayer::Outcome::Busy:
            return true;
        case UnlockPlayer::Outcome::Stuck:
            inWinPopup = false;
            Fail("stuck on the level-complete popup");
            return true;
        case UnlockPlayer::Outcome::Continued:
        case UnlockPlayer::Outcome::Replayed:
            break;
    }
    inWinPopup = false;
    popupActions.clear();
    // Every action brings its own leading comma, so the result can be appended directly to a
    // level's line, here or in the win step.
    for (const std::string& a : unlocks.actions) popupActions += ", " + a;
    Note(fmt::format("  level {} popup done: coins {}{}", level, GameManager::GetCoinsCount(),
                     popupActions.empty() ? std::string(", nothing unlocked") : popupActions));
    // After a payment the win step writes the level's line once the menu is back; a popup
    // met anywhere else gets its own line here.
    if (step == Step::WaitWin) return true;
    // This path skips the payment steps, so the win is counted here and the round ends by waiting
    // for the menu.
    ++levelsWon;
    levelLines.push_back(fmt::format("level {}: bill {}, coins {}{}", level, bill,
                                     GameManager::GetCoinsCount(), popupActions));
    popupActions.clear();
    Enter(Step::WaitMenuBack);
    return true;
}

std::string Autoplay::Summary() const {
    std::string s = "autoplay:\n";
    for (const auto& l : log) s += "  " + l + "\n";
    s += fmt::format(
        "  {}: {} order(s) taken, {} dish line(s), {} plus press(es), {} wrong; {} level(s) won "
        "({} by card, {} in cash, {} note(s) taken back), bills {}\n",
        failed ? "FAILED" : "done", ordersTaken, linesTaken, plusPresses, wrongPresses, levelsWon,
        cardPayments, cashPayments, notesTakenBack, billsPaid);
    if (cookSteps > 0)
        s += fmt::format("  cooking: {} portion(s) in {} step(s), {} mistake(s) recovered from\n",
                         portionsCooked, cookSteps, mistakes);
    // Where the interstitials came: after which level, and whether any broke into a level.
    std::string where;
    // Gives for example "after level(s) 2, 4; none in a level".
    for (int l : interstitialLevels) where += (where.empty() ? "" : ", ") + std::to_string(l);
    if (!where.empty()) where = "after level(s) " + where + "; ";
    where += interstitialsInLevel == 0 ? std::string("none in a level")
                                       : fmt::format("{} in a level", interstitialsInLevel);
    s += fmt::format(
        "  services: privacy policy {}, consent form {}, banner {}, bottom buttons {}; "
        "{} interstitial(s) ({}), {} rewarded video(s), {} app-open card(s), {} review "
        "dialog(s), {} rate popup(s)\n",
        privacyAccepted ? "accepted" : "not shown", consentAccepted ? "accepted" : "not shown",
        bannerSeen ? "seen" : "not seen", controlsLifted ? "lifted" : "not lifted",
        interstitialsClosed, where, rewardedWatched, appOpensClosed, reviewsAnswered,
        ratePopupsClosed);
    return s;
}

// --- cooking ----------------------------------------------------------------------------------

namespace {
bool ScreenOfWorld(const glm::vec3& p, glm::vec2& out) {
    const Camera* cam = Camera::main();
    if (!cam) return false;
    const glm::vec3 s = cam->WorldToScreenPoint(p);
    // Written as a negation so that a depth that is not a number is refused along with points
    // behind the camera. out is left untouched on failure.
    if (!(s.z > 0.0f)) return false;
    out = {s.x, s.y};
    return true;
}

// Null when the counter has no such ingredient; the tap, hold and drag helpers all take null as
// nothing to do.
Node* IngObj(const DishMachineConfig& d, int id) {
    for (const auto& i : d.myIngredients)
        if (i.id == id) return i.myIngObj.Get();
    return nullptr;
}

bool Holds(const std::vector<int>& list, int id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}
}  // namespace

bool Autoplay::Mistake() {
    // A first-time player follows the tutorial's hand.
    if (TutorialManager::isTutRunning) return false;
    // One call in ten is a mistake. Each call draws from rng, so adding or reordering calls
    // changes every later mistake of a run with the same seed.
    return std::uniform_int_distribution<int>(0, 9)(rng) == 0;
}

// Where a player puts the finger on a counter object: the middle of its touch box.
bool Autoplay::TouchPoint(const Node* n, glm::vec2& out) const {
    if (!n || !n->activeInHierarchy()) return false;
    glm::vec3 p = n->position();
    // The collider's centre is relative to its node and has to be turned with it. Without a
    // collider the node's own position is used.
    if (const Collider* c = n->GetComponent<Collider>()) p += n->rotation() * c->center;
    return ScreenOfWorld(p, out);
}

// Presses and releases at one point in the same frame. True only says that the point could be
// projected, not that the touch hit n; whether it worked shows in the dish's state on a later
// call.
bool Autoplay::TapWorld(const Node* n) {
    glm::vec2 p;
    if (!TouchPoint(n, p)) return false;
    Input::InjectPointer(PointerPhase::Down, p);
    Input::InjectPointer(PointerPhase::Up, p);
    cooldown = kTapGap;
    ++lineSteps;
    ++cookSteps;
    return true;
}

bool Autoplay::HoldOn(const Node* n, int frames) {
    glm::vec2 p;
    if (!TouchPoint(n, p)) return false;
    // One equal point per frame keeps the finger where it is, so 150 frames are a hold of 2.5 s.
    // Only the press is sent here; the rest is left to BotFinger::Step.
    gesture.assign(static_cast<std::size_t>(frames), p);
    Input::InjectPointer(PointerPhase::Down, p);
    ++lineSteps;
    ++cookSteps;
    return true;
}

// Picks the slot item up, carries it along the points (a few frames each, so drops and
// sprinkles fall on the way) and lets go after holding still a moment.
bool Autoplay::DragTo(const Node* from, const std::vector<glm::vec3>& worldPath, int holdFrames) {
    glm::vec2 start;
    if (!from || !Input::ScreenPositionOf(from, start)) return false;
    // The press lands 6 pixels above the item's centre, as y grows downwards.
    start += glm::vec2(0.0f, -6.0f);
    gesture.clear();
    glm::vec2 at = start;
    for (std::size_t k = 0; k < worldPath.size(); ++k) {
        glm::vec2 to;
        if (!ScreenOfWorld(worldPath[k], to)) return false;
        // The first leg, from the slot to the dish, takes 24 frames and each later one 10. A point
        // given twice in a row therefore keeps the finger still for 10 frames.
        const int steps = k == 0 ? 24 : 10;
        for (int i = 1; i <= steps; ++i) gesture.push_back(at + (to - at) * (float(i) / steps));
        at = to;
    }
    // The finger trembles 2 pixels left and right, so its position keeps changing during the hold,
    // and the last point brings it back exactly onto the target.
    for (int i = 0; i < holdFrames; ++i)
        gesture.push_back(at + glm::vec2(i % 2 ? 2.0f : -2.0f, 0.0f));
    gesture.push_back(at);
    Input::InjectPointer(PointerPhase::Down, start);
    ++lineSteps;
    ++cookSteps;
    return true;
}

// Runs the cooking alone for a given counter: no overlays, no timeout and no walking through the
// order. It advances frame itself, so it must not be combined with Tick in the same frame.
void Autoplay::TickCounter(DishMachineConfig& d) {
    ++frame;
    if (BotFinger::Step(gesture, cooldown)) return;
    Cook(d);
}

// A tutorial on screen at this counter: nothing is done between its steps (an action then would
// go unseen by it), a step that asks for a tap on the overlay gets one, and any other step gets
// the action the cooking does next anyway. True when this frame belongs to the tutorial.
bool Autoplay::FollowTutorial(DishMachineConfig& d) {
    TutorialManager* t = d.Tutorial();
    if (!t) return false;
    // The kitchen offers the counter's tutorial once the camera is there; a first tap before
    // that would start the dish without it.
    if (t->showRequests <= tutAsksAtLine && lineReachedFrame >= 0 && frame - lineReachedFrame < 30)
        return true;
    if (!t->Showing()) return false;
    // Each tutorial is logged once per round, however many frames it stays up.
    if (std::find(roundTuts.begin(), roundTuts.end(), t->RunningId()) == roundTuts.end()) {
        roundTuts.push_back(t->RunningId());
        Note(fmt::format("  tutorial {} at {}", t->RunningId(), ToString(d.myName)));
    }
    // Phases count from 1 while the list counts from 0, hence the subtraction below. A phase
    // outside the list, or a pending showNext, means the tutorial is between steps.
    const int phase = TutorialManager::tutPhaseIndex;
    if (TutorialManager::showNext || phase < 1 || phase > static_cast<int>(t->curTutDetail.size()))
        return true;
    // This step wants the real action, so false lets Cook carry on and do it.
    if (!t->curTutDetail[static_cast<std::size_t>(phase - 1)].clickOnBL) return false;
    Node* overlay = t->blackLayer.Get();
    const Collider* c = overlay ? overlay->GetComponent<Collider>() : nullptr;
    if (c && c->enabled() && TapWorld(overlay)) {
        ++tutorialTaps;
        // Has to follow TapWorld, which sets the shorter tap gap; the overlay's next step gets
        // half a second instead.
        cooldown = 30;
    }
    return true;
}

// Decides the next move from the dish's state alone and keeps no plan of its own, so a tap or drag
// that failed is simply chosen again later. busyUntil leaves each action time to show its effect.
void Autoplay::Cook(DishMachineConfig& d) {
    if (FollowTutorial(d)) return;
    DishVariantConfig* dish = d.spawnedDVC.Get();
    {
        // Only the portion moving on counts as progress: a gesture that changes nothing,
        // repeated, is a stuck step.
        const long sig = d.portionsStarted * 100000L + (dish ? dish->appliedIngCount : 0) * 1000L +
                         static_cast<long>(d.appliedIng.size()) * 100L +
                         (d.toppingSelected ? 1 : 0) + (d.isColorFilled ? 2 : 0) +
                         (d.canfillGlass ? 4 : 0) + (d.canMoveToWrapPoint ? 8 : 0) +
                         (d.spawnedObj ? 16 : 0) + (dish && dish->readytoServe ? 32 : 0);
        if (sig != progressSig) {
            progressSig = sig;
            // Any change restarts the step timeout, so a long order does not run out of time as
            // long as the portion moves on.
            stepStartFrame = frame;
        }
    }
    // Comes after the progress check, so changes that happen during a wait still renew the
    // timeout.
    if (frame < busyUntil) return;
    // The ingredient ids in the order they go onto the dish, so the entry at index appliedIngCount
    // is the next one needed.
    const std::vector<int>& combo = d.c_D_IngCombo;
    if (combo.empty()) return;
    const MachineName at = d.myName;
    // At these two counters a portion is one tap on the ordered item, with nothing to assemble.
    const bool single = at == MachineName::BakeryCounter || at == MachineName::Chiller;
    if (!d.spawnedObj) {
        if (single) {
            if (Holds(d.appliedIng, combo[0])) return;  // the pick is on its way
            if (Mistake()) {
                for (int id = 1; id <= 5; ++id)
                    if (id != combo[0] && Holds(d.unlockedIng, id) && TapWorld(IngObj(d, id))) {
                        ++mistakes;
                        return;
                    }
            }
            TapWorld(IngObj(d, combo[0]));
            busyUntil = frame + 20;
            return;
        }
        // Every other counter starts its dish with ingredient 1.
        TapWorld(IngObj(d, 1));
        busyUntil = frame + 20;
        return;
    }
    if (!dish) return;
    if (dish->readytoServe) {  // wrap and pizza: the finished dish is tapped into its box
        // Beside the heap of fillings, which may lie on top of the tap box.
        if (Animator* a = dish->myAnimator.Get()) {
            // Repeated taps move across three places, since every tap raises lineSteps: 6, 7 and 8
            // give -0.1, 0 and 0.1 to the side. A spot covered by fillings is thus not tried for
            // ever.
            const float side = (lineSteps % 3 - 1) * 0.1f;
            glm::vec2 p;
            const glm::vec3 at3 =
                a->node()->position() + d.node()->rotation() * glm::vec3(side, 0.0f, 0.12f);
            if (ScreenOfWorld(at3, p)) {
                Input::InjectPointer(PointerPhase::Down, p);
                Input::InjectPointer(PointerPhase::Up, p);
                ++lineSteps;
                ++cookSteps;
            }
        }
        busyUntil = frame + 30;
        return;
    }
    const int applied = dish->appliedIngCount;
    const int n = static_cast<int>(combo.size());
    if (applied >= n) return;  // served by its own routines
    // The next ingredient by the slot or bottle it comes from.
    auto dragNext = [&](int id) {
        Node* item = IngObj(d, id);
        if (!item || !item->activeInHierarchy()) return;
        const glm::vec3 c = dish->node()->position();
        const glm::vec3 up(0.0f, 0.06f, 0.0f);
        if (Mistake()) {  // dropped beside the dish: the piece goes back, try again
            const glm::vec3 beside = c + d.node()->rotation() * glm::vec3(-0.35f, 0.0f, 0.1f);
            if (DragTo(item, {beside + up}, 4)) ++mistakes;
            // Counted from the start of the drag, so the wait covers the movement as well as the
            // piece going back.
            busyUntil = frame + 80;
            return;
        }
        std::vector<glm::vec3> path{c + up};
        std::vector<CheckPointTopping*> spots;
        if (Node* holder = dish->slotIngDetector.Get())
            holder->GetComponentsInChildren(spots, false);
        // Pieces for the donut go to the spots of its own detector, except id 8, which is held
        // over the middle of the dish like the toppings of other counters.
        const bool toSpots = at == MachineName::DonutCounter && id != 8 && !spots.empty();
        if (toSpots) {
            path.clear();
            // The carried piece meets the finger's ray at its own height, about where a
            // player's finger over the dish puts it; it stays a moment over every spot.
            for (CheckPointTopping* s : spots)
                if (!s->isToppingApplied) {
                    glm::vec3 p = s->node()->position();
                    p.y = c.y + up.y;
                    // Each spot is entered twice so that DragTo rests there for one leg. Two open
                    // spots make legs of 24, 10, 10 and 10 frames.
                    path.push_back(p);
                    path.push_back(p);
                }
            // With all spots covered there is nothing to carry; the next call looks at the dish
            // again.
            if (path.empty()) return;
        }
        const int hold = id == 8 && at == MachineName::DonutCounter ? 120 : toSpots ? 12 : 6;
        DragTo(item, path, hold);
        busyUntil = frame + 70;
    };
    auto tapBottle = [&](int id) {
        // A pour is still running; tapping now is left for a later call.
        if (d.inprocess) return;
        if (Mistake()) {  // a bottle out of order does nothing
            for (const auto& i : d.myIngredients) {
                Node* b = i.myIngObj.Get();
                const BottleHandler* h = b ? b->GetComponent<BottleHandler>() : nullptr;
                if (h && h->ingId != id && b->activeInHierarchy() && TapWorld(b)) {
                    ++mistakes;
                    busyUntil = frame + 20;
                    return;
                }
            }
        }
        TapWorld(IngObj(d, id));
        busyUntil = frame + 40;
    };
    auto isBottle = [&](int id) {
        const Node* b = IngObj(d, id);
        return b && b->GetComponent<BottleHandler>() != nullptr;
    };
    switch (at) {
        case MachineName::DonutCounter:
            if (applied < 1) return;
            // The donut's second ingredient takes two actions: the topping is chosen with a tap,
            // then a hold on the donut fills in the colour. Each flag moves this on to the next
            // action.
            if (applied == 1) {
                if (n < 2) return;  // a plain donut serves itself
                if (!d.toppingSelected) {
                    TapWorld(IngObj(d, combo[1]));
                    busyUntil = frame + 30;
                } else if (!d.isColorFilled) {
                    // The hold is as long as the fill needs plus 20 frames: a rate of 0.5 gives
                    // 140. The lower limit avoids a division by zero and keeps the hold to about
                    // 1220 frames.
                    const float rate = std::max(dish->fillRate, 0.05f);
                    HoldOn(d.dishAnimators.empty() ? nullptr : d.dishAnimators[0]->node(),
                           static_cast<int>(60.0f / rate) + 20);
                    busyUntil = frame + 20;
                }
                return;
            }
            if (!d.isColorFilled) return;
            // What follows the colour is either a bottle to tap or a piece to carry, told apart by
            // the object the ingredient comes from.
            if (isBottle(combo[static_cast<std::size_t>(applied)]))
                tapBottle(combo[static_cast<std::size_t>(applied)]);
            else
                dragNext(combo[static_cast<std::size_t>(applied)]);
            return;
        case MachineName::WrapCounter:
            if (applied == 0) {
                if (!d.canMoveToWrapPoint) return;  // still baking
                TapWorld(d.node()->Find("StoveTap"));
                busyUntil = frame + 40;
                return;
            }
            dragNext(combo[static_cast<std::size_t>(applied)]);
            return;
        case MachineName::PizzaCounter:
            if (applied == 1) {
                // Nothing is tapped until the counter says the base may move on.
                if (!d.canMoveToWrapPoint) return;
                TapWorld(IngObj(d, 2));
                busyUntil = frame + 40;
                return;
            }
            if (applied >= 2) dragNext(combo[static_cast<std::size_t>(applied)]);
            return;
        case MachineName::CoffeeCounter: {
            if (applied == 1) {
                if (!d.canfillGlass || n < 2) return;
                if (Mistake()) {  // the wrong coffee pours nothing
                    for (int id : {2, 11, 3})
                        if (id != combo[1] && HoldOn(IngObj(d, id), 30)) {
                            ++mistakes;
                            busyUntil = frame + 40;
                            return;
                        }
                }
                // Pouring needs a long press on the ordered coffee, here 2.5 s.
                HoldOn(IngObj(d, combo[1]), 150);
                busyUntil = frame + 20;
                return;
            }
            // The cup moves on to be dressed; bottles wait until it stands there.
            const Node* spot = d.placementPos.Get();
            if (spot) {
                const glm::vec3 g = dish->node()->position() - spot->position();
                // The cup has arrived when it is within 0.001 units of its place, the limit again
                // being on the squared distance.
                if (glm::dot(g, g) > 1e-6f) return;
            }
            tapBottle(combo[static_cast<std::size_t>(applied)]);
            return;
        }
        default:
            return;
    }
}
