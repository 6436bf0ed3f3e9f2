/*
 * Holds the ids, keys and links filled in from content on one object that stays across scene
 * loads. The first copy to wake becomes Instance, keeps the screen awake and saves packageURL to
 * the preferences, where it can be read without this object.
 */
#include "game/presentation/PluginsIdSetter.h"

#include "engine/content/FieldsImpl.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/system/Application.h"
#include "game/core/SharedPref.h"

void PluginsIdSetter::Describe(Fields<PluginsIdSetter>& f) {
    f.Field("appId", &PluginsIdSetter::appId)
        .Field("interstitialId", &PluginsIdSetter::interstitialId)
        .Field("rewardedId", &PluginsIdSetter::rewardedId)
        .Field("bannerId", &PluginsIdSetter::bannerId)
        .Field("networkKey", &PluginsIdSetter::networkKey)
        .Field("networkSignature", &PluginsIdSetter::networkSignature)
        .Field("networkAppKey", &PluginsIdSetter::networkAppKey)
        .Field("networkAppSignature", &PluginsIdSetter::networkAppSignature)
        .Field("appId2", &PluginsIdSetter::appId2)
        .Field("interstitialId2", &PluginsIdSetter::interstitialId2)
        .Field("rewardedId2", &PluginsIdSetter::rewardedId2)
        .Field("bannerId2", &PluginsIdSetter::bannerId2)
        .Field("networkKey2", &PluginsIdSetter::networkKey2)
        .Field("networkSignature2", &PluginsIdSetter::networkSignature2)
        .Field("networkAppKey2", &PluginsIdSetter::networkAppKey2)
        .Field("networkAppSignature2", &PluginsIdSetter::networkAppSignature2)
        .Field("packageURL", &PluginsIdSetter::packageURL, Required)
        .Field("facebookUrl", &PluginsIdSetter::facebookUrl)
        .Field("privacyLink", &PluginsIdSetter::privacyLink, Required)
        .Field("appleGameID", &PluginsIdSetter::appleGameID);
}
CARHOP_REGISTER_COMPONENT(PluginsIdSetter);

void PluginsIdSetter::Awake() {
    if (Instance && Instance != this) {
        // A later copy returns before the lines below, so its own packageURL does not overwrite
        // the saved one.
        Destroy(node());
        return;
    }
    Instance = this;
    Engine::Get().DontDestroyOnLoad(node());
    Application::SetKeepScreenAwake(true);
    leaderBoardID.clear();
    // Written on each start from content, so a value saved by an earlier run is replaced.
    Prefs::Shared().SetString(SharedPref::packageURL, packageURL);
}

void PluginsIdSetter::OnDestroy() {
    // A removed extra copy also gets here; the test keeps it from clearing the pointer to the one
    // that stays.
    if (Instance == this) Instance = nullptr;
}
