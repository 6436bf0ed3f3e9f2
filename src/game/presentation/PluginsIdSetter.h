// PluginsIdSetter: the app's outside addresses and ad identifiers, authored in the loading
// scene's content (never in code), kept for the whole run. It keeps the screen awake and
// stores the store-page address where the rating prompt finds it.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"

template <class T>
class Fields;

class PluginsIdSetter final : public Behaviour {
public:
    static inline PluginsIdSetter* Instance = nullptr;

    // The ad networks' identifiers, two sets; the house-ad service reads none of them, they
    // are carried for a service that would.
    std::string appId, interstitialId, rewardedId, bannerId, networkKey, networkSignature,
        networkAppKey, networkAppSignature;
    std::string appId2, interstitialId2, rewardedId2, bannerId2, networkKey2, networkSignature2,
        networkAppKey2, networkAppSignature2;
    std::string leaderBoardID;
    std::string packageURL;   // the game's store page
    std::string facebookUrl;  // carried, never opened
    std::string privacyLink;  // the privacy-policy page
    std::string appleGameID;

    static void Describe(Fields<PluginsIdSetter>& f);
    void Awake() override;
    void OnDestroy() override;
};
