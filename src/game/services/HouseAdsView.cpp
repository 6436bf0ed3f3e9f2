/*
 * Shows and hides five ad cards on the service's orders and tells it when a full-screen one
 * closes. Showing a card takes a pitch from NextRecipe, built from the player's save, writes it
 * into the card with Fill and then makes the card's root active. The interstitial and rewarded
 * cards also start a countdown routine, kept in a member so that closing the card or showing it
 * again can stop it. The full-screen cards are hidden before their closing is reported, and
 * closing one that is not up reports nothing.
 */
#include "game/services/HouseAdsView.h"

#include <fmt/format.h>

#include "engine/content/FieldsImpl.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameProgress.h"
#include "game/core/Picture.h"
#include "game/services/HouseAdService.h"
#include "platform/Services.h"

// The root alone must be set. A card may lack its other parts, which is why the code that fills a
// card tests each handle for null.
void HouseAdsView::Card::Describe(Fields<Card>& f) {
    f.Field("root", &Card::root, Required)
        .Field("title", &Card::title)
        .Field("body", &Card::body)
        .Field("picture", &Card::picture)
        .Field("countdown", &Card::countdown)
        .Field("closeBtn", &Card::closeBtn);
}

void HouseAdsView::Describe(Fields<HouseAdsView>& f) {
    f.Field("banner", &HouseAdsView::banner, Required)
        .Field("mrec", &HouseAdsView::mrec, Required)
        .Field("interstitial", &HouseAdsView::interstitial, Required)
        .Field("rewarded", &HouseAdsView::rewarded, Required)
        .Field("appOpen", &HouseAdsView::appOpen, Required)
        .Method("CloseInterstitial", &HouseAdsView::CloseInterstitial)
        .Method("CloseRewarded", &HouseAdsView::CloseRewarded)
        .Method("CloseAppOpen", &HouseAdsView::CloseAppOpen);
}
CARHOP_REGISTER_COMPONENT(HouseAdsView);

namespace {
void Show(const Handle<Node>& n, bool v) {
    if (Node* p = n.Get()) p->SetActive(v);
}
// Listeners already on the button are cleared first, so a press runs just the given function. A
// card without a close button is left as it is.
void Bind(const HouseAdsView::Card& c, std::function<void()> fn) {
    if (Button* b = c.closeBtn.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(std::move(fn));
    }
}
}  // namespace

HouseAdService* HouseAdsView::Service() const {
    // The view draws for the house service only; under any other it stays idle.
    return dynamic_cast<HouseAdService*>(&Services::Ads());
}

// The cards are hidden before Attach, so a card the service orders from then on is not hidden
// again here. The banner and the medium rectangle have no closing method and are not bound.
void HouseAdsView::Awake() {
    for (const Card* c : {&banner, &mrec, &interstitial, &rewarded, &appOpen}) Show(c->root, false);
    Bind(interstitial, [this] { CloseInterstitial(); });
    Bind(rewarded, [this] { CloseRewarded(); });
    Bind(appOpen, [this] { CloseAppOpen(); });
    if (HouseAdService* s = Service()) s->Attach(this);
}

void HouseAdsView::OnDestroy() {
    if (HouseAdService* s = Service()) s->Detach(this);
}

HouseAdsView::Pitch HouseAdsView::NextRecipe() {
    const GameContent* content = GameProgress::Content();
    const int level = GameProgress::GetHighestLevel();
    // The recipe the save needs next: of those not owned, the one with the lowest unlock level
    // (in dish order on a tie). Owned ones are never advertised, whatever their level.
    const VData* best = nullptr;
    // With no content, best stays null and the pitch for a player who owns everything is used.
    // Ownership is tested last, so it is looked up just for a variant that would beat the current
    // best.
    if (content)
        for (const DishData& d : content->allDishesData)
            for (const VData& v : d.myVarData)
                if ((!best || v.unlockLevel < best->unlockLevel) &&
                    !GameProgress::IsVariantUnlocked(d.dCode, v.id))
                    best = &v;
    if (!best)
        return {"Carhop kitchen", "Every recipe is yours. Keep the customers happy!", "star"};
    const int coins = GameProgress::GetCoinsCount();
    // At level 4 a recipe with unlock level 5 or lower is announced as coming soon, while unlock
    // level 6 gives "On the menu from level 6."
    std::string when = best->unlockLevel <= level + 1
                           ? std::string("Your customers will ask for it soon.")
                           : fmt::format("On the menu from level {}.", best->unlockLevel);
    // Coins equal to the price already count as enough. With 120 coins and a price of 200 the text
    // says 80 more to go.
    std::string price =
        coins >= best->unlockPrice
            ? fmt::format("Unlock it now for {} coins: you have {}!", best->unlockPrice, coins)
            : fmt::format("{} coins to unlock it: {} more to go.", best->unlockPrice,
                          best->unlockPrice - coins);
    return {best->name, when + " " + price, best->varImg};
}

void HouseAdsView::Fill(const Card& card, const Pitch& p) const {
    if (Text* t = card.title.Get()) t->SetText(p.title);
    if (Text* t = card.body.Get()) t->SetText(p.body);
    // An empty picture name leaves the image the card already had.
    if (!p.picture.empty()) ShowPicture(card.picture.Get(), p.picture);
}

// Anchors and pivot get the same y, so with an offset of 0 the card's own top or bottom edge lies
// on that edge of its parent. The x values stay as authored.
void HouseAdsView::Place(const Card& card, AdPosition position) const {
    Node* n = card.root.Get();
    auto* rt = n ? n->GetComponent<RectTransform>() : nullptr;
    if (!rt) return;
    const float y = position == AdPosition::Top ? 1.0f : 0.0f;
    rt->anchorMin.y = rt->anchorMax.y = y;
    rt->pivot.y = y;
    rt->anchoredPosition.y = 0.0f;
}

void HouseAdsView::SetCountdown(const Card& card, const std::string& text) {
    if (Text* t = card.countdown.Get()) t->SetText(text);
}

void HouseAdsView::ShowBanner(AdPosition position) {
    Fill(banner, NextRecipe());
    Place(banner, position);
    Show(banner.root, true);
}

void HouseAdsView::HideBanner() {
    Show(banner.root, false);
}

void HouseAdsView::ShowMrec(AdPosition position) {
    Fill(mrec, NextRecipe());
    Node* n = mrec.root.Get();
    if (auto* rt = n ? n->GetComponent<RectTransform>() : nullptr) {
        // The same edge choice as in Place, but anchoredPosition.y is left alone, so an authored
        // gap to the edge is kept.
        const float y = position == AdPosition::Top ? 1.0f : 0.0f;
        rt->anchorMin.y = rt->anchorMax.y = rt->pivot.y = y;
    }
    Show(mrec.root, true);
}

void HouseAdsView::HideMrec() {
    Show(mrec.root, false);
}

void HouseAdsView::ShowInterstitial() {
    Fill(interstitial, NextRecipe());
    Show(interstitial.root, true);
    // A countdown left over from an earlier showing would write to the same label and bring the
    // close button back too early.
    StopRoutine(interstitialRoutine);
    interstitialRoutine = StartRoutine(InterstitialCountdown());
}

// Hides the close button, shows 3, 2 and 1 for a real second each, then empties the label and
// brings the button back.
Routine HouseAdsView::InterstitialCountdown() {
    Node* close = interstitial.closeBtn.Get() ? interstitial.closeBtn->node() : nullptr;
    if (close) close->SetActive(false);
    for (int i = static_cast<int>(kCloseAfter); i > 0; --i) {
        SetCountdown(interstitial, fmt::format("Close in {}", i));
        co_await WaitRealtime(1.0f);
    }
    SetCountdown(interstitial, "");
    if (close) close->SetActive(true);
}

void HouseAdsView::CloseInterstitial() {
    // A card that is already down returns here, so a repeated call does not report a second
    // closing.
    if (!interstitial.root.Get() || !interstitial.root->activeSelf()) return;
    StopRoutine(interstitialRoutine);
    Show(interstitial.root, false);
    if (HouseAdService* s = Service()) s->InterstitialClosed();
}

void HouseAdsView::ShowRewarded() {
    Fill(rewarded, NextRecipe());
    Show(rewarded.root, true);
    // Marks the outcome as open. Whichever of RewardedCountdown and CloseRewarded clears it first
    // decides the result.
    rewardedRunning = true;
    StopRoutine(rewardedRoutine);
    rewardedRoutine = StartRoutine(RewardedCountdown());
}

Routine HouseAdsView::RewardedCountdown() {
    for (int i = kRewardSeconds; i > 0; --i) {
        SetCountdown(rewarded, fmt::format("Reward in {}", i));
        co_await WaitRealtime(1.0f);
    }
    // Cleared before the report, so a CloseRewarded call from then on returns at once and cannot
    // add an unpaid result to the paid one.
    rewardedRunning = false;
    Show(rewarded.root, false);
    if (HouseAdService* s = Service()) s->RewardedClosed(true);
}

// Closing early gives up the reward. The routine must be stopped, or it would run out later and
// report true after this false.
void HouseAdsView::CloseRewarded() {
    if (!rewardedRunning) return;
    rewardedRunning = false;
    StopRoutine(rewardedRoutine);
    Show(rewarded.root, false);
    if (HouseAdService* s = Service()) s->RewardedClosed(false);
}

// There is no countdown on this card, and CloseAppOpen goes by whether its root is active.
void HouseAdsView::ShowAppOpen() {
    Fill(appOpen, NextRecipe());
    Show(appOpen.root, true);
}

void HouseAdsView::CloseAppOpen() {
    if (!appOpen.root.Get() || !appOpen.root->activeSelf()) return;
    Show(appOpen.root, false);
    if (HouseAdService* s = Service()) s->AppOpenClosed();
}
