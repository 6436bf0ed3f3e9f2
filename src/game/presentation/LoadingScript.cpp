#include "game/presentation/LoadingScript.h"

#include "engine/content/FieldsImpl.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"

void LoadingScript::Describe(Fields<LoadingScript>& f) {
    f.Field("loadingDelay", &LoadingScript::loadingDelay)
        .Field("slidefillPerSec", &LoadingScript::slidefillPerSec)
        .Field("loadingBar", &LoadingScript::loadingBar, Required);
}
CARHOP_REGISTER_COMPONENT(LoadingScript);

void LoadingScript::Start() {
    StartRoutine(LoadAsyncScene());
}

Routine LoadingScript::LoadAsyncScene() {
    co_await Wait(0.5f);
    called = false;
    if (Image* bar = loadingBar.Get()) bar->SetFillAmount(0.0f);
    SceneToBeLoaded = "Main";
    ao = SceneManager::Get().LoadSceneAsync("scenes/" + SceneToBeLoaded + ".json");
    ao->allowSceneActivation = false;
    while (Image* bar = loadingBar.Get()) {
        if (bar->fillAmount >= 1.0f) break;
        co_await Wait(loadingDelay);
        bar->SetFillAmount(bar->fillAmount + slidefillPerSec * Time::deltaTime);
    }
    // The bar may fill before the scene is built; the player is let in as soon as it is,
    // rather than being left on a full bar.
    co_await WaitUntil([this] { return ao->progress >= 0.9f || ao->failed; });
    if (ao->failed) {
        Log::Error("The game scene could not be loaded: " + ao->error);
        co_return;
    }
    if (!called) {
        ao->allowSceneActivation = true;
        called = true;
    }
}
