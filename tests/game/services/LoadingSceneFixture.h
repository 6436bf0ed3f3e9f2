// The shipped loading scene over the services of a desktop run as far as the game draws
// them (house ads, the house consent form, the review dialog) and scripted ones for the
// rest (network, web addresses, crash reports). Runs on to the game scene when asked.
#pragma once

#include <memory>

#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/services/AdsHandler.h"
#include "game/services/HouseAdService.h"
#include "game/services/HouseAdsView.h"
#include "game/services/HouseConsent.h"
#include "game/services/InGameReview.h"
#include "platform/fake/FakeServices.h"
#include "support/GameWorld.h"

struct HouseServices {
    FakeNetwork* net = nullptr;
    FakeUrlOpener* url = nullptr;
    FakeCrashReports* crash = nullptr;
    HouseAdService* ads = nullptr;
    HouseConsent* consent = nullptr;
    InGameReview* review = nullptr;
    FakeAnalytics* analytics = nullptr;

    Services::Set Build() {
        Services::Set s;
        s.net = Keep(net);
        s.url = Keep(url);
        s.crashReports = Keep(crash);
        s.ads = Keep(ads);
        s.consent = Keep(consent);
        s.storeReview = Keep(review);
        s.analytics = Keep(analytics);
        return s;
    }

private:
    template <class T>
    static std::unique_ptr<T> Keep(T*& raw) {
        auto p = std::make_unique<T>();
        raw = p.get();
        return p;
    }
};

struct LoadingScene {
    HouseServices house;
    ScopedServices scoped{house.Build()};
    GameWorld g;

    bool Load() {
        if (auto* sm = Engine::Get().GetSystem<SceneManager>()) sm->SetDeterministic(true);
        return g.w().LoadSceneFile("scenes/Loading.json") != nullptr;
    }
    // A player who accepted the policy and the recipe cards on an earlier run.
    void Returning() {
        Prefs& p = Prefs::Shared();
        p.SetString("ppShown", "true");
        p.SetString("ppAccepted", "true");
        p.SetString(SharedPref::PolicyPopupApear, "true");
        p.SetString(HouseConsent::kKey, "yes");
    }
    bool RunToGame(float seconds = 10.0f) {
        return g.w().StepUntil([] { return GameManager::instance != nullptr; },
                               static_cast<int>(seconds * 60));
    }
    Node* Find(const std::string& path) const { return Engine::Get().Find(path); }
    HouseAdsView* View() const {
        Node* n = Find("/AdsHandler/AdsCanvas/HouseAds");
        return n ? n->GetComponent<HouseAdsView>() : nullptr;
    }
    TestWorld& w() { return g.w(); }
};
