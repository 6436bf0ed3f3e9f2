// The shipped game scene with the progression popups, scripted services and a fake clock
// (local time zone pinned to UTC so calendar days are the same on every machine). Tests shape
// the dish tables through Dishes() so the unlock rules do not hang on the shipped balance.
#pragma once

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/SharedPref.h"
#include "game/progression/GameTimeManager.h"
#include "game/progression/NotEnoughPopup.h"
#include "game/progression/OrderBill.h"
#include "game/progression/UnlockDishBarConfig.h"
#include "game/progression/WatchVideoPopup.h"
#include "game/progression/WinPopupHandler.h"
#include "platform/Clock.h"
#include "platform/fake/FakeServices.h"
#include "support/GameWorld.h"

// 24 December 2025, noon UTC.
inline constexpr std::int64_t kDayD = 1'766'577'600;
inline constexpr std::int64_t kOneDay = 86'400;

struct UtcZone {
    UtcZone() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

// A variant: unlock level and price; ids count from 1 in the order given.
using V = std::pair<int, int>;

inline DishData MakeDish(DishCode code, const std::vector<V>& variants) {
    DishData d;
    d.dCode = code;
    IngData base;
    base.id = 1;
    base.name = "Base";
    d.myIng = {base};
    int id = 1;
    for (const auto& [level, price] : variants) {
        VData v;
        v.id = id;
        v.name = std::string(ToString(code)) + " " + std::to_string(id);
        v.unlockLevel = level;
        v.unlockPrice = price;
        v.ingCombo = {1};
        v.varImg = "donut";
        d.myVarData.push_back(v);
        ++id;
    }
    return d;
}

struct ProgressionScene {
    UtcZone zone;
    FakeServices fakes;
    GameWorld g;
    FakeClock* clock = nullptr;
    std::unique_ptr<Clock> previousClock;
    GameManager* gm = nullptr;
    WinPopupHandler* wp = nullptr;
    WatchVideoPopup* wvp = nullptr;
    NotEnoughPopup* nep = nullptr;

    ProgressionScene() {
        auto c = std::make_unique<FakeClock>(kDayD);
        clock = c.get();
        previousClock = Clock::SetShared(std::move(c));
        DishMachinesHandler::price = 0;
    }
    ~ProgressionScene() { Clock::SetShared(std::move(previousClock)); }

    // Six small dishes with the unlock levels the rules are tested on.
    void Dishes(std::vector<DishData> tables) { g.content.allDishesData = std::move(tables); }

    bool Load() {
        if (!g.w().LoadSceneFile("scenes/Main.json")) return false;
        g.w().Step();
        gm = GameManager::instance;
        wp = gm ? gm->wPh.Get() : nullptr;
        wvp = gm ? gm->wVP.Get() : nullptr;
        nep = gm ? gm->notEnoughPopup.Get() : nullptr;
        return gm && wp && wvp && nep && GameTimeManager::instance;
    }

    // A won level: the highest level reached and the bill the payment already added.
    void Win(int level, int bill, int coinsAfterPayment) {
        g.prefs().SetInt(SharedPref::HighestLevel, level);
        GameManager::SetCoinsCount(coinsAfterPayment);
        DishMachinesHandler::price = bill;
        gm->EnableGameWin();
    }
    void Recipes() { gm->ReciepyBtnClicked(); }
    // The next opening draws its three scores, then (when nothing is due) the random dish.
    void NextRandomDish(int dish) {
        ScriptedRandom& r = g.Script();
        for (int i = 0; i < 3; ++i) r.PushInt(0);
        r.PushInt(dish);
    }

    UnlockDishBarConfig* Bar(std::size_t k) const { return wp->BarAt(k); }
    int Coins() { return g.prefs().GetInt(SharedPref::Coins, -1); }
    int Highest() { return g.prefs().GetInt(SharedPref::HighestLevel, -1); }
    std::string Purchase(DishCode c) {
        return g.prefs().GetString(GameProgress::PurchaseKey(c), "");
    }
    static std::string TextOf(const Handle<Text>& t) { return t ? t->text : "<none>"; }
    static bool Shown(const Handle<Node>& n) { return n && n->activeSelf(); }
    template <class T>
    static bool Shown(const Handle<T>& c) {
        return c && c->node()->activeSelf();
    }
};
