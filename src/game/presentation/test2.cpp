/*
 * Holds the loaded game scene back until the privacy policy is accepted and the bar has filled.
 * Start begins the background load and the WaitForPrivacy routine, which waits in turn for the
 * stored acceptance, the bar and the load, then calls EnableObjects. The routine and the popup
 * code meet only through the "ppShown" and "ppAccepted" preferences.
 */
#include "game/presentation/test2.h"

#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/presentation/PluginsIdSetter.h"
#include "platform/Services.h"

void test2::Describe(Fields<test2>& f) {
    f.Field("privacyPolicy", &test2::privacyPolicy)
        .Field("slidefillPerSec", &test2::slidefillPerSec)
        .Field("loadingBar", &test2::loadingBar, Required)
        .Field("persentageTxt", &test2::persentageTxt)
        .Method("StartWaiting", &test2::StartWaiting)
        .Method("EnableObjects", &test2::EnableObjects)
        .Method("SHowPP", &test2::SHowPP)
        .Method("SetPrivacyPolicy", &test2::SetPrivacyPolicy);
}
CARHOP_REGISTER_COMPONENT(test2);

void test2::Start() {
    ao = SceneManager::Get().LoadSceneAsync(kGameScene);
    // Activation is held right after the load is requested; without this the game scene could come
    // in before the policy was accepted.
    ao->allowSceneActivation = false;
    StartRoutine(WaitForPrivacy());
}

void test2::StartWaiting() {
    StartRoutine(WaitForPrivacy());
}

void test2::EnableObjects() {
    if (ao) ao->allowSceneActivation = true;
}

void test2::SHowPP() {
    if (PluginsIdSetter::Instance) Services::Url().Open(PluginsIdSetter::Instance->privacyLink);
}

void test2::SetPrivacyPolicy() {
    Prefs::Shared().SetString("ppShown", "true");
    Prefs::Shared().SetString("ppAccepted", "true");
    if (Node* p = privacyPolicy.Get()) p->SetActive(false);
}

Routine test2::WaitForPrivacy() {
    Log::Error("t1");
    if (Node* p = privacyPolicy.Get()) {
        // Anything but the exact text "true", a missing value included, shows the panel.
        p->SetActive(Prefs::Shared().GetString("ppShown", "") != "true");
        Log::Error("setting p ptrue");
    }
    // Polling the stored value lets SetPrivacyPolicy or PrivacyPolicyScript::OkButtonPressed
    // release the wait, and a player who accepted in an earlier run passes without pressing
    // anything.
    co_await WaitUntil([] { return Prefs::Shared().GetString("ppAccepted", "") == "true"; });
    Image* bar = loadingBar.Get();
    if (bar) bar->SetFillAmount(0.0f);
    // The bar runs on time, not on load progress: at 0.2 per second it takes about 5 seconds.
    // Without a bar the loop is skipped.
    while (bar && bar->fillAmount < 1.0f) {
        co_await EndOfFrame();
        bar->SetFillAmount(bar->fillAmount + slidefillPerSec * Time::deltaTime);
        bar = loadingBar.Get();
    }
    // A load that failed never reaches 0.9; its reason is already in the log, and waiting on
    // it would hold the player on this screen for good.
    co_await WaitUntil([this] { return !ao || ao->progress >= 0.9f || ao->failed; });
    // The wait above also ends on failure, so this check keeps a failed load from being activated.
    if (ao && ao->failed) {
        Log::Error("The game scene could not be loaded: " + ao->error);
        co_return;
    }
    EnableObjects();
}
