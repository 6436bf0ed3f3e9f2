// LoadingScript: a loading screen without the privacy gate: it fills its bar while the game
// scene loads in the background and lets it in once both are done.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"

class AsyncSceneLoad;
class Image;
template <class T>
class Fields;

class LoadingScript final : public Behaviour {
public:
    static inline std::string SceneToBeLoaded;

    float loadingDelay = 0.02f;
    float slidefillPerSec = 0.2f;
    Handle<Image> loadingBar;
    bool called = false;
    bool isAnimPlayComplete = false;
    AsyncSceneLoad* ao = nullptr;

    static void Describe(Fields<LoadingScript>& f);
    void Start() override;

private:
    Routine LoadAsyncScene();
};
