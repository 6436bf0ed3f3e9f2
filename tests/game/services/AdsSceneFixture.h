// A small scene with the ad controller, its own popups, a medium-rectangle screen and the
// no-internet panel, over scripted services: network up, nothing accepted yet.
#pragma once

#include <cstdio>
#include <string>

#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/core/SharedPref.h"
#include "game/services/AdsHandler.h"
#include "platform/Clock.h"
#include "platform/fake/FakeServices.h"
#include "support/FlowScene.h"

struct AdsScene {
    FakeServices fakes;
    GameWorld g;
    Scene* scene = nullptr;
    AdsHandler* ads = nullptr;

    bool Load() {
        Time::timeScale = 1.0f;
        scene = g.w().LoadSceneText(ReadFixture("game/ads_scene.json"), "ads_scene.json");
        if (!scene) {
            std::fprintf(stderr, "ads scene: %s\n", g.w().lastError.c_str());
            return false;
        }
        ads = AdsHandler::Instance;
        g.w().Step();
        return ads != nullptr;
    }
    Node* Find(const std::string& path) const { return Engine::Get().Find(path); }
    TestWorld& w() { return g.w(); }
    // Takes the cap away, for tests of what each moment asks for.
    void NoCap() {
        ads->firstAdLevel = ads->winsPerInterstitial = 0;
        ads->interstitialGapSeconds = 0.0f;
    }
    void AcceptPolicy() { Prefs::Shared().SetString(SharedPref::PolicyPopupApear, "true"); }
    // Through the gate with a consent service that needs no form and allows ads, and an ad
    // service that is up with everything loaded.
    void OpenGate() {
        AcceptPolicy();
        fakes.consent->canRequestAds = true;
        w().StepUntil([this] { return fakes.consent->Waiting() > 0; }, 10);
        fakes.consent->Answer();
        fakes.ads->initialised = true;
        fakes.ads->interstitialReady = fakes.ads->rewardedReady = true;
        fakes.ads->bannerCreated = fakes.ads->appOpenReady = true;
        w().Step(3);
    }
};
