// SharedPref: the fixed names the game shares between behaviours — preference keys, animation
// states and parameters, and one tag. Every entry's text is its own field name, which the
// macro below makes true by construction.
#pragma once

#include <string>

#define CARHOP_SHARED_NAME(name) static inline const std::string name = #name

struct SharedPref {
    // Preference keys ("PurchaseDish" and "Tutorial" are prefixes).
    CARHOP_SHARED_NAME(HighestLevel);
    CARHOP_SHARED_NAME(LastDishLevel);
    CARHOP_SHARED_NAME(NextDishLevel);
    CARHOP_SHARED_NAME(Coins);
    CARHOP_SHARED_NAME(PurchaseDish);
    CARHOP_SHARED_NAME(Tutorial);
    CARHOP_SHARED_NAME(DateForNextReward);
    CARHOP_SHARED_NAME(DateForClaimReward);
    CARHOP_SHARED_NAME(CanUnlockForFree);
    CARHOP_SHARED_NAME(SameDayUnlockCount);
    CARHOP_SHARED_NAME(SoundLevel);
    CARHOP_SHARED_NAME(MusicLevel);
    CARHOP_SHARED_NAME(UnlockDishAdCount);
    CARHOP_SHARED_NAME(PopupAdsSkipCount);
    CARHOP_SHARED_NAME(CanShowPopupAds);
    CARHOP_SHARED_NAME(packageURL);
    CARHOP_SHARED_NAME(CanShowPauseAds);
    CARHOP_SHARED_NAME(CanShowGameLossAds);
    CARHOP_SHARED_NAME(CanShowGameWinAds);
    CARHOP_SHARED_NAME(RateCounter);
    CARHOP_SHARED_NAME(CanRate);
    CARHOP_SHARED_NAME(RateUs);
    CARHOP_SHARED_NAME(PolicyPopupApear);
    CARHOP_SHARED_NAME(GameWinCount);

    // Popup animation states.
    CARHOP_SHARED_NAME(PopupOpen);
    CARHOP_SHARED_NAME(PopupClose);
    CARHOP_SHARED_NAME(WinPopup);

    // Payment station animation states.
    CARHOP_SHARED_NAME(CardSwipAnim);
    CARHOP_SHARED_NAME(TrayDefaultPos);
    CARHOP_SHARED_NAME(CashTrayOpen);
    CARHOP_SHARED_NAME(CashFlipReverse);
    CARHOP_SHARED_NAME(NothingState);

    // Counter animation states; RotateTo is followed by a topping id in decimal.
    CARHOP_SHARED_NAME(MovePlateToCenter);
    CARHOP_SHARED_NAME(MovePlateBack);
    CARHOP_SHARED_NAME(RotatePlate);
    CARHOP_SHARED_NAME(MakeWrapBig);
    CARHOP_SHARED_NAME(ApplySos);
    CARHOP_SHARED_NAME(MoveToDish);
    CARHOP_SHARED_NAME(MoveBack);
    CARHOP_SHARED_NAME(ShakeBottle);
    CARHOP_SHARED_NAME(RotateTo);

    // Counter and camera animation parameters (bools) and the donut funnel's trigger.
    CARHOP_SHARED_NAME(flowon);
    CARHOP_SHARED_NAME(OpenTray);
    CARHOP_SHARED_NAME(BakLook);
    CARHOP_SHARED_NAME(ChilLook);
    CARHOP_SHARED_NAME(resetFunal);

    // A dish's animation state (wrap and pizza boxes).
    CARHOP_SHARED_NAME(EnableBox);

    // Tag of the surfaces a dragged slot item may move over.
    CARHOP_SHARED_NAME(DragArea);

    // Kept for saved data and content of earlier versions; nothing reads or writes them.
    CARHOP_SHARED_NAME(Phase);
    CARHOP_SHARED_NAME(WinPopupClose);
    CARHOP_SHARED_NAME(LevelsData);
    CARHOP_SHARED_NAME(DataFiles);
    CARHOP_SHARED_NAME(CoverTheGlass);
    CARHOP_SHARED_NAME(DisableColiders);
    CARHOP_SHARED_NAME(WaveHand);
    CARHOP_SHARED_NAME(IsMale);
    CARHOP_SHARED_NAME(Placement4Ads);
    CARHOP_SHARED_NAME(PauseAdsCounter);
    CARHOP_SHARED_NAME(RewardedAdsCounter);
    CARHOP_SHARED_NAME(GameLoosAdsCounter);
    CARHOP_SHARED_NAME(AdsPrefAtGameWin);
    CARHOP_SHARED_NAME(PopupAdsCounter);
    CARHOP_SHARED_NAME(SOcounter);
    CARHOP_SHARED_NAME(AdsCounter);
    CARHOP_SHARED_NAME(EmailPageLink);
    CARHOP_SHARED_NAME(ShowPolicyPopup);
    CARHOP_SHARED_NAME(Rewarded_Rate_Ios);
    CARHOP_SHARED_NAME(MyCountryCodeis);
    CARHOP_SHARED_NAME(CurrentCustomAd);
    CARHOP_SHARED_NAME(adVersion);
    CARHOP_SHARED_NAME(isPrivacyPolicySet);
    CARHOP_SHARED_NAME(HasUserConsentForInformationSharing);
};

#undef CARHOP_SHARED_NAME
