// RewardedVideo: how the progression popups ask for a rewarded video. Through the ad
// controller when the run has one (it came with the loading scene and keeps the consent
// gate); a game scene opened on its own asks the ad service directly, which has nothing to
// show until something started it. `onReward` runs only for a video watched to the end.
#pragma once

#include <functional>

#include "game/services/AdsHandler.h"
#include "platform/Services.h"

inline void ShowRewardedVideo(std::function<void()> onReward) {
    if (AdsHandler* ads = AdsHandler::Instance)
        ads->ShowRewardedAds(std::move(onReward), "");
    else
        Services::Ads().ShowRewarded(std::move(onReward));
}
