// test2: the loading scene's loader with the privacy gate. It loads the game scene in the
// background with activation held, shows the privacy-policy panel until the player has
// accepted it once, then fills its bar and lets the game scene in. The game scene never
// wakes before the policy was accepted.
#pragma once

#include "engine/core/Behaviour.h"

class AsyncSceneLoad;
class Image;
class Text;
template <class T>
class Fields;

class test2 final : public Behaviour {
public:
    static constexpr const char* kGameScene = "scenes/Main.json";

    AsyncSceneLoad* ao = nullptr;
    Handle<Node> privacyPolicy;
    float slidefillPerSec = 0.2f;
    Handle<Image> loadingBar;
    Handle<Text> persentageTxt;

    static void Describe(Fields<test2>& f);
    void Start() override;

    void StartWaiting();
    void EnableObjects();
    void SHowPP();
    void SetPrivacyPolicy();

private:
    Routine WaitForPrivacy();
};
