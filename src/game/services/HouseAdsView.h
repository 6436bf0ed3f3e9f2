// HouseAdsView: draws the house ads of HouseAdService with the engine's UI: a strip at the
// bottom (or top) of the screen, a medium rectangle at the top, a full-screen interstitial
// whose close button appears after 3 s with a visible countdown, a rewarded card that counts
// down 5 s and pays only when it runs out, and an app-open card. Every card shows what is
// true for this save: the recipe it needs next and does not own yet, with what unlocking it
// takes from the coins held now (never an owned recipe).
//
// Its node is one of the ad controller's adsConfigs: inactive until the consent gate opens,
// which is when the service it attaches to becomes initialised.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "platform/Ads.h"

class Button;
class Image;
class Text;
class HouseAdService;
template <class T>
class Fields;

class HouseAdsView final : public Behaviour {
public:
    static constexpr float kCloseAfter = 3.0f;  // real seconds before an interstitial closes
    static constexpr int kRewardSeconds = 5;    // the rewarded card's countdown

    // One card: its node, a title, a line of text, a picture, a countdown and a close button.
    struct Card {
        Handle<Node> root;
        Handle<Text> title;
        Handle<Text> body;
        Handle<Image> picture;
        Handle<Text> countdown;
        Handle<Button> closeBtn;
        static void Describe(Fields<Card>& f);
    };
    Card banner, mrec, interstitial, rewarded, appOpen;

    static void Describe(Fields<HouseAdsView>& f);
    void Awake() override;
    void OnDestroy() override;

    // --- driven by the service ---------------------------------------------------------------
    void ShowBanner(AdPosition position);
    void HideBanner();
    void ShowMrec(AdPosition position);
    void HideMrec();
    void ShowInterstitial();
    void ShowRewarded();
    void ShowAppOpen();

    // --- the cards' close buttons ------------------------------------------------------------
    void CloseInterstitial();
    void CloseRewarded();
    void CloseAppOpen();

    // The recipe a card advertises: the variant not owned yet with the lowest unlock level,
    // and whether the coins held already reach it.
    struct Pitch {
        std::string title, body, picture;
    };
    static Pitch NextRecipe();

private:
    Routine InterstitialCountdown();
    Routine RewardedCountdown();
    void Fill(const Card& card, const Pitch& p) const;
    void Place(const Card& card, AdPosition position) const;
    static void SetCountdown(const Card& card, const std::string& text);
    HouseAdService* Service() const;
    RoutineRef interstitialRoutine, rewardedRoutine;
    bool rewardedRunning = false;
};
