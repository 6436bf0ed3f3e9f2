// The level-complete popup and recipe book: which dish is shown first, the must-unlock rule,
// purchases, continue, the coins video and the saved progress after every step.
#include <gtest/gtest.h>

#include "ProgressionScene.h"
#include "engine/input/Input.h"
#include "engine/ui/ScrollRect.h"
#include "game/presentation/PluginsIdSetter.h"

namespace {
// Unlock levels: Don 1 3 6, Wap 8, Cof 2 12, Bak 4, Chl 10, Piz 15 (and 150, far away).
std::vector<DishData> SmallTables() {
    // Each pair is unlock level, then price. The order matters: tests replace a dish by its index
    // here, and the same number is its dish code and its side button. Changing a price or level
    // shifts the expected balances and milestones in most tests below.
    return {MakeDish(DishCode::Don, {{1, 0}, {3, 40}, {6, 90}}),
            MakeDish(DishCode::Wap, {{8, 100}}),
            MakeDish(DishCode::Cof, {{2, 30}, {12, 120}}),
            MakeDish(DishCode::Bak, {{4, 50}}),
            MakeDish(DishCode::Chl, {{10, 150}}),
            MakeDish(DishCode::Piz, {{15, 200}, {150, 900}})};
}
}  // namespace

TEST(WinPopup, FirstDishAndMilestonesFollowTheNextLevel) {
    struct Case {
        const char* what;
        int wonLevel;
        int randomDish;  // scripted draw when no dish is due
        int shownDish;
        bool mayContinue;
        int lastMilestone, nextMilestone;
        bool freeToday = false;  // a free unlock is still open today
    };
    // The next level is the won level plus one. Winning 2 makes level 3 next, where Don 3 is due:
    // last milestone 3, next milestone 4 (Bak). Winning 4 makes level 5 next, where nothing is
    // due, so the last milestone stays at 4 and the next is Don 6.
    const Case cases[] = {
        {"a variant due at the next level (Don 3)", 2, 0, 0, false, 3, 4},
        {"the lowest dish code wins (Bak 4 only)", 3, 0, 3, false, 4, 6},
        {"nothing due, no free unlock: the random dish, continue allowed", 4, 5, 5, true, 4, 6},
        {"nothing due, free unlock open: the dish of the next milestone", 4, 5, 0, true, 4, 6,
         true},
        // Nothing above 16 within 99 levels: the milestone saved before (2 on a fresh save)
        // stays the next one.
        {"the far-away 150 is no milestone", 15, 1, 1, true, 15, 2},
    };
    for (const Case& c : cases) {
        ProgressionScene s;
        s.Dishes(SmallTables());
        ASSERT_TRUE(s.Load());
        // Two free unlocks today close the free offer; none at all leaves it open.
        if (!c.freeToday) {
            // The count closes the offer together with the two dates that place it on the test's
            // day, so all three are written. They must be in place before Win, which opens the
            // popup and picks the dish.
            s.g.prefs().SetInt(SharedPref::SameDayUnlockCount, 2);
            s.g.prefs().SetString(SharedPref::DateForClaimReward,
                                  GameTimeManager::ClaimDateText(kDayD));
            s.g.prefs().SetString(SharedPref::DateForNextReward,
                                  GameTimeManager::NextDateText(kDayD));
        }
        // The draw has to be scripted before Win opens the popup. Where a dish is due or a free
        // unlock is open it must go unused: the fourth case scripts 5 and still expects dish 0.
        s.NextRandomDish(c.randomDish);
        s.Win(c.wonLevel, 60, 500);
        EXPECT_TRUE(s.wp->node()->activeSelf()) << c.what;
        EXPECT_EQ(s.wp->curDCode, c.shownDish) << c.what;
        EXPECT_EQ(s.wp->allowContinue, c.mayContinue) << c.what;
        EXPECT_EQ(s.wp->lastDishUL, c.lastMilestone) << c.what;
        EXPECT_EQ(s.wp->nextDUnlkLvl, c.nextMilestone) << c.what;
        // The shown dish's side button is the only one lit.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(s.wp->sideBarBtns[i]->node()->GetChild(0)->activeSelf(), i == c.shownDish)
                << c.what << " button " << i;
    }
}

TEST(WinPopup, WhileAnUnlockIsDueOnlyItsDishCanBeChosenAndContinueWaits) {
    ProgressionScene s;
    s.Dishes(SmallTables());
    ASSERT_TRUE(s.Load());
    s.Win(2, 60, 500);  // Don 3 is due at level 3
    ASSERT_EQ(s.wp->curDCode, 0);
    s.wp->SideBtnClick(2);
    EXPECT_EQ(s.wp->curDCode, 0) << "other dishes are ignored until the unlock";
    // The continue button appears with a delay even when it is allowed. Two seconds is longer than
    // the 1.5 that suffice after the purchase below, so a hidden button here means the rule holds,
    // not that the wait was too short.
    s.g.w().StepSeconds(2.0f);
    EXPECT_FALSE(ProgressionScene::Shown(s.wp->continueBtn)) << "no continue before the unlock";
    // Calls the handler directly because the button is hidden. The refusal has to be in the
    // handler itself, not just in what is shown.
    s.wp->ContinueBtnPressed();
    EXPECT_TRUE(s.wp->node()->activeSelf()) << "continue does nothing yet";
    EXPECT_EQ(s.Highest(), 2);

    // Bar 1 is Don 3: arrow, no lock, price 40.
    UnlockDishBarConfig* due = s.Bar(1);
    ASSERT_NE(due, nullptr);
    EXPECT_TRUE(ProgressionScene::Shown(due->indicationArrow));
    EXPECT_FALSE(ProgressionScene::Shown(due->lockImg));
    EXPECT_EQ(ProgressionScene::TextOf(due->priceTxt), "40");
    ASSERT_TRUE(Input::ClickNode(due->myBtn->node()));
    s.g.w().Step();
    EXPECT_EQ(s.Coins(), 460);
    EXPECT_EQ(s.Purchase(DishCode::Don), "1,1,0");
    EXPECT_EQ(s.Highest(), 3) << "the first purchase already stores the next level";
    EXPECT_TRUE(ProgressionScene::Shown(due->unlockedDscp));
    EXPECT_FALSE(ProgressionScene::Shown(due->myBtn));
    s.g.w().StepSeconds(1.5f);
    EXPECT_TRUE(ProgressionScene::Shown(s.wp->continueBtn));
    s.wp->SideBtnClick(2);
    EXPECT_EQ(s.wp->curDCode, 2) << "after the purchase any dish may be chosen";

    s.wp->ContinueBtnPressed();
    EXPECT_FALSE(s.wp->node()->activeSelf());
    EXPECT_EQ(s.Highest(), 3);
    // Continue leaves the milestones around level 3 in the save: the last one is level 3 itself,
    // the next is Bak at 4.
    EXPECT_EQ(s.g.prefs().GetInt(SharedPref::LastDishLevel, -1), 3);
    EXPECT_EQ(s.g.prefs().GetInt(SharedPref::NextDishLevel, -1), 4);
    EXPECT_EQ(s.gm->levelsToNext, 0);
    EXPECT_EQ(s.gm->levelsTillNext, 1);
}

TEST(WinPopup, AVariantBoughtEarlierLetsTheLevelGoOn) {
    ProgressionScene s;
    s.Dishes(SmallTables());
    // Written before Load so that the scene starts with Bak 4 already owned. The due dish is still
    // the one shown, but there is nothing left to buy and continue is open from the start.
    s.g.prefs().SetString(GameProgress::PurchaseKey(DishCode::Bak), "1");
    ASSERT_TRUE(s.Load());
    s.Win(3, 60, 500);  // Bak 4 is due, and already bought
    EXPECT_EQ(s.wp->curDCode, 3);
    EXPECT_TRUE(s.wp->allowContinue);
    s.g.w().StepSeconds(2.0f);
    EXPECT_TRUE(ProgressionScene::Shown(s.wp->continueBtn));
    s.wp->ContinueBtnPressed();
    // No purchase happens in this test, so the step to level 4 cannot come from buying, unlike in
    // the test above.
    EXPECT_EQ(s.Highest(), 4);
    EXPECT_EQ(s.Coins(), 500) << "nothing was bought";
}

TEST(WinPopup, BuyingRefusalsAndAFutureVariant) {
    ProgressionScene s;
    s.Dishes(SmallTables());
    ASSERT_TRUE(s.Load());
    // The balance of 45 lies between the two prices, so the same purse can afford the due variant
    // but not the later one.
    s.Win(2, 30, 45);  // Don 3 costs 40, Don 6 costs 90
    UnlockDishBarConfig* due = s.Bar(1);
    UnlockDishBarConfig* later = s.Bar(2);
    EXPECT_TRUE(ProgressionScene::Shown(later->lockImg));
    EXPECT_FALSE(ProgressionScene::Shown(later->indicationArrow));

    later->BuyBtnClicked();  // 45 < 90, not due: the not-available popup names its level
    s.g.w().Step();
    Node* ui = s.g.w().scene->Find("UI");
    Node* notAvailable = nullptr;
    // The popup is looked up among the direct children of UI, where it is added when the purchase
    // is refused. The second loop below uses the same place to see that it is gone after OK.
    for (std::size_t i = 0; i < ui->childCount(); ++i)
        if (ui->GetChild(i)->name == "NotAvailablePopup") notAvailable = ui->GetChild(i);
    ASSERT_NE(notAvailable, nullptr);
    EXPECT_TRUE(notAvailable->activeInHierarchy());
    EXPECT_EQ(notAvailable->Find("Panel/Level")->GetComponent<Text>()->text, "6");
    ASSERT_TRUE(Input::ClickNode(notAvailable->Find("Panel/OkBtn")));
    s.g.w().StepSeconds(0.7f);
    for (std::size_t i = 0; i < ui->childCount(); ++i)
        EXPECT_NE(ui->GetChild(i)->name, "NotAvailablePopup") << "OK destroys it";

    // Changes the saved balance behind the open popup. The buy handler must go by the balance at
    // the moment of the click, not by the one the popup opened with.
    s.g.prefs().SetInt(SharedPref::Coins, 35);
    due->BuyBtnClicked();  // 35 < 40 and due: the not-enough popup
    EXPECT_TRUE(s.nep->node()->activeSelf());
    EXPECT_EQ(s.Purchase(DishCode::Don), "1,0,0");
    EXPECT_EQ(s.Coins(), 35);

    s.g.prefs().SetInt(SharedPref::Coins, 100);
    later->BuyBtnClicked();  // a future variant with enough coins: bought at once
    EXPECT_EQ(s.Coins(), 10);
    // The flags may have gaps: Don 6 is owned while Don 3 is still locked. The price of 90 leaves
    // 10 of the 100 coins.
    EXPECT_EQ(s.Purchase(DishCode::Don), "1,0,1");
}

TEST(WinPopup, NotEnoughVideosUnlockTheDueVariantWithoutCoins) {
    ProgressionScene s;
    s.Dishes(SmallTables());
    ASSERT_TRUE(s.Load());
    s.fakes.ads->rewardedReady = true;
    s.Win(2, 30, 10);
    s.Bar(1)->BuyBtnClicked();
    ASSERT_TRUE(s.nep->node()->activeSelf());
    // Two videos stand in for the price. The 10 coins are short of the 40 for Don 3, which is what
    // opens this popup, and they must still be there at the end.
    EXPECT_EQ(s.nep->WatchAdTxt()->text, "Unlock 0/2");

    s.nep->AdsBtnClicked();
    ASSERT_TRUE(s.fakes.ads->EarnReward());
    EXPECT_EQ(s.nep->WatchAdTxt()->text, "Unlock 1/2");
    EXPECT_EQ(s.Purchase(DishCode::Don), "1,0,0");
    // Closes through the popup's own button with one video watched. The close takes time, so the
    // state is checked after 0.8 seconds, and then the popup is opened again by a new refusal.
    s.nep->CloseBtnClicked();
    s.g.w().StepSeconds(0.8f);
    EXPECT_FALSE(s.nep->node()->activeSelf());
    s.Bar(1)->BuyBtnClicked();
    EXPECT_EQ(s.nep->WatchAdTxt()->text, "Unlock 1/2") << "the count survives closing";

    s.nep->AdsBtnClicked();
    ASSERT_TRUE(s.fakes.ads->EarnReward());
    EXPECT_EQ(s.Purchase(DishCode::Don), "1,1,0");
    EXPECT_EQ(s.Coins(), 10);
    // An unlock by videos stores the next level just as a purchase with coins does.
    EXPECT_EQ(s.Highest(), 3);
    EXPECT_FALSE(s.nep->adsbtn->interactable);
    EXPECT_TRUE(s.wp->allowContinue);
    // Opening the popup again after a finished unlock starts the count at 0. This is the other
    // half of the rule above: one video of two is kept across closing, a completed pair is used
    // up.
    s.nep->node()->SetActive(false);
    s.nep->node()->SetActive(true);
    EXPECT_EQ(s.nep->WatchAdTxt()->text, "Unlock 0/2");
}

TEST(WinPopup, WithoutAnAdServiceNoVideoPlaysAndNothingCounts) {
    ProgressionScene s;
    s.Dishes(SmallTables());
    ASSERT_TRUE(s.Load());
    Services::Reset();  // the desktop's absent ad service
    s.Win(2, 30, 10);
    s.Bar(1)->BuyBtnClicked();
    s.nep->AdsBtnClicked();
    // Pressed twice because two videos would complete the unlock. If a press counted without a
    // video being watched, Don 3 would be open here.
    s.nep->AdsBtnClicked();
    EXPECT_EQ(s.nep->adWatchCount, 0);
    EXPECT_EQ(s.nep->WatchAdTxt()->text, "Unlock 0/2");
    EXPECT_EQ(s.Purchase(DishCode::Don), "1,0,0");
    // The same check for the coins video: had the bill of 30 been paid again, the balance would
    // read 40 instead of 10.
    s.wp->RewardBtnPressed();
    s.wvp->WatchBtnPressed();
    EXPECT_EQ(s.Coins(), 10);
    EXPECT_EQ(s.wp->count, 0);
}

TEST(WinPopup, ReplayFromNotEnoughReturnsToTheMenuWithoutTheLevel) {
    ProgressionScene s;
    s.Dishes(SmallTables());
    ASSERT_TRUE(s.Load());
    s.Win(2, 30, 10);
    s.Bar(1)->BuyBtnClicked();
    s.nep->ReplayBtnClicked();
    // The level-complete popup must be gone at once, before any step runs. The not-enough popup
    // takes time to close and is checked after the wait.
    EXPECT_FALSE(s.wp->node()->activeSelf());
    s.g.w().StepSeconds(0.8f);
    EXPECT_FALSE(s.nep->node()->activeSelf());
    EXPECT_EQ(s.Highest(), 2) << "the level is played again";
}

TEST(WinPopup, CoinsVideoPaysTheBillOnceAgain) {
    ProgressionScene s;
    s.Dishes(SmallTables());
    ASSERT_TRUE(s.Load());
    s.fakes.ads->rewardedReady = true;
    // Winning 4 leaves nothing due at level 5, so no unlock gets in the way. The balance of 300
    // already includes the bill of 75.
    s.Win(4, 75, 300);
    EXPECT_EQ(ProgressionScene::TextOf(s.wp->coinGainTxt), "75");
    // This shows the total after the video, 75 + 75 = 150, while the video itself adds only
    // another 75 to the balance: 300 + 75 = 375.
    EXPECT_EQ(ProgressionScene::TextOf(s.wp->tripalRewardTxt), "150");
    s.wp->RewardBtnPressed();
    ASSERT_TRUE(s.wvp->node()->activeSelf());
    EXPECT_TRUE(s.wvp->doubleCashPanel->activeSelf());
    EXPECT_FALSE(s.wvp->dishUnlockPanel->activeSelf());
    s.wvp->WatchBtnPressed();
    // Two requests are open when one reward arrives. That reward must pay once and switch off both
    // buttons of the video popup as well as the one that leads to it.
    s.wvp->WatchBtnPressed();  // two videos asked for before the first paid
    ASSERT_TRUE(s.fakes.ads->EarnReward());
    EXPECT_EQ(s.Coins(), 375);
    EXPECT_EQ(ProgressionScene::TextOf(s.wp->coinGainTxt), "150");
    EXPECT_EQ(s.wvp->WatchAdTxt()->text, "Rewarded");
    EXPECT_FALSE(s.wvp->get2xBtn->interactable);
    EXPECT_FALSE(s.wvp->watchAdBtn->interactable);
    EXPECT_FALSE(s.wp->tripleRewardBtn->interactable);
    s.wp->RewardBtnPressed();
    // The result is left unchecked because there may be no video to pay. What counts is that the
    // balance does not move, whether or not a reward comes through.
    s.fakes.ads->EarnReward();
    EXPECT_EQ(s.Coins(), 375) << "once per opening";
}

TEST(WinPopup, FreeUnlockByTwoVideosMovesTheLevelAndTakesNoCoins) {
    ProgressionScene s;
    s.Dishes(SmallTables());
    ASSERT_TRUE(s.Load());
    s.fakes.ads->rewardedReady = true;
    s.Win(3, 50, 1000);  // Bak 4 due; the next milestone after it is Don 6
    s.wp->SideBtnClick(3);
    s.Bar(0)->BuyBtnClicked();  // buy Bak 4 so any dish may be chosen
    s.wp->SideBtnClick(0);
    UnlockDishBarConfig* free = s.Bar(2);  // Don 6, the next milestone
    EXPECT_TRUE(ProgressionScene::Shown(free->videoBtn));
    EXPECT_FALSE(ProgressionScene::Shown(s.Bar(1)->videoBtn)) << "already unlocked";
    EXPECT_EQ(ProgressionScene::TextOf(free->adCountTxt), "0/2");
    // Taken after Bak 4 was paid for, 1000 - 50 = 950, so the comparison at the end covers the
    // free unlock alone.
    const int coins = s.Coins();

    free->VideoBtnClicked();
    ASSERT_TRUE(s.wvp->dishUnlockPanel->activeSelf());
    s.wvp->WatchBtnPressed();
    ASSERT_TRUE(s.fakes.ads->EarnReward());
    // The count is saved after each video, so a half-finished free unlock is not lost. The bar and
    // the video popup must both show the same number.
    EXPECT_EQ(s.g.prefs().GetInt(SharedPref::UnlockDishAdCount, -1), 1);
    EXPECT_EQ(ProgressionScene::TextOf(free->adCountTxt), "1/2");
    EXPECT_EQ(s.wvp->WatchAdTxt()->text, "1/2");
    EXPECT_TRUE(s.wvp->watchAdBtn->interactable);

    s.wvp->WatchBtnPressed();
    ASSERT_TRUE(s.fakes.ads->EarnReward());
    // The second video completes the pair: the video count goes back to 0 for the next unlock and
    // the day's count of free unlocks rises to 1.
    EXPECT_EQ(s.g.prefs().GetInt(SharedPref::UnlockDishAdCount, -1), 0);
    EXPECT_EQ(s.g.prefs().GetInt(SharedPref::SameDayUnlockCount, -1), 1);
    EXPECT_EQ(s.g.prefs().GetString(SharedPref::DateForClaimReward, ""), "12/24/2025");
    EXPECT_EQ(s.g.prefs().GetString(SharedPref::DateForNextReward, ""), "12/25/2025");
    // One free unlock was made today and it takes two to close the offer, so the flag still reads
    // true.
    EXPECT_EQ(s.g.prefs().GetString(SharedPref::CanUnlockForFree, ""), "true");
    EXPECT_EQ(s.Purchase(DishCode::Don), "1,0,1");
    // A free unlock moves the saved level up to the milestone it opened, here from 4 to 6. Buying
    // a future variant with coins does not do that.
    EXPECT_EQ(s.Highest(), 6);
    EXPECT_EQ(s.Coins(), coins) << "a free unlock takes no coins";
    EXPECT_FALSE(s.wvp->watchAdBtn->interactable);
}

TEST(WinPopup, AVideoLeftOverFromAnUnfinishedFreeUnlockCounts) {
    ProgressionScene s;
    s.Dishes(SmallTables());
    // One video of two, saved before Load as if from an earlier session. A single further video
    // must then be enough, with no coins involved: the 10 here would not pay the 90 for Don 6.
    s.g.prefs().SetInt(SharedPref::UnlockDishAdCount, 1);
    ASSERT_TRUE(s.Load());
    s.fakes.ads->rewardedReady = true;
    s.Win(4, 50, 10);  // nothing due; Don 6 is the next milestone and free
    s.wp->SideBtnClick(0);
    UnlockDishBarConfig* free = s.Bar(2);
    ASSERT_TRUE(ProgressionScene::Shown(free->videoBtn));
    EXPECT_EQ(ProgressionScene::TextOf(free->adCountTxt), "1/2");
    free->VideoBtnClicked();
    s.wvp->WatchBtnPressed();
    ASSERT_TRUE(s.fakes.ads->EarnReward());
    EXPECT_EQ(s.Purchase(DishCode::Don), "1,0,1");
    EXPECT_EQ(s.Highest(), 6);
}

TEST(WinPopup, NoFreeUnlockPastARecipeStillDue) {
    ProgressionScene s;
    auto tables = SmallTables();
    // Levels 3 and 4 now belong to the same dish, so the due recipe and the next milestone stand
    // on neighbouring bars. Bak moves from 4 to 20 to leave Don 4 as the sole variant at that
    // level.
    tables[0] = MakeDish(DishCode::Don, {{1, 0}, {3, 40}, {4, 60}});  // 3 due, 4 the milestone
    tables[3] = MakeDish(DishCode::Bak, {{20, 50}});
    s.Dishes(tables);
    ASSERT_TRUE(s.Load());
    s.Win(2, 30, 500);
    ASSERT_EQ(s.wp->curDCode, 0);
    EXPECT_FALSE(ProgressionScene::Shown(s.Bar(2)->videoBtn))
        << "a free Don 4 would move the level to 4 with Don 3 locked";
    s.Bar(1)->BuyBtnClicked();
    // Goes to another dish and back so that Don's bars are set up anew before the check. Leaving
    // Don is possible because its due variant has just been bought.
    s.wp->SideBtnClick(1);
    s.wp->SideBtnClick(0);
    EXPECT_TRUE(ProgressionScene::Shown(s.Bar(2)->videoBtn)) << "once Don 3 is in, it is offered";
}

TEST(WinPopup, NoFreeUnlockOnceTwoWereMadeToday) {
    ProgressionScene s;
    s.Dishes(SmallTables());
    s.g.prefs().SetInt(SharedPref::SameDayUnlockCount, 2);
    s.g.prefs().SetString(SharedPref::DateForClaimReward, GameTimeManager::ClaimDateText(kDayD));
    s.g.prefs().SetString(SharedPref::DateForNextReward, GameTimeManager::NextDateText(kDayD));
    ASSERT_TRUE(s.Load());
    // With the free offer closed and nothing due at level 5, the dish is drawn at random. The draw
    // is scripted to Don so that the bar of the next milestone, Don 6, is on screen to be checked.
    s.NextRandomDish(0);
    s.Win(4, 50, 10);
    ASSERT_EQ(s.wp->curDCode, 0);
    EXPECT_FALSE(ProgressionScene::Shown(s.Bar(2)->videoBtn));
}

TEST(WinPopup, ShortPurchaseStringsReadLockedAndAreWrittenAtFullLength) {
    ProgressionScene s;
    s.Dishes(SmallTables());
    // One flag for a dish with three variants. It reads as "1,0,0", and the next purchase writes
    // all three flags, giving "1,1,0".
    s.g.prefs().SetString(GameProgress::PurchaseKey(DishCode::Don), "1");
    ASSERT_TRUE(s.Load());
    s.Win(2, 30, 500);
    EXPECT_TRUE(ProgressionScene::Shown(s.Bar(0)->unlockedDscp));
    EXPECT_TRUE(ProgressionScene::Shown(s.Bar(1)->myBtn)) << "missing elements read as locked";
    EXPECT_TRUE(ProgressionScene::Shown(s.Bar(2)->myBtn));
    s.Bar(1)->BuyBtnClicked();
    EXPECT_EQ(s.Purchase(DishCode::Don), "1,1,0");
}

TEST(WinPopup, ADishWithMoreVariantsThanBarsGetsMoreAndKeepsThem) {
    ProgressionScene s;
    std::vector<V> many;
    // Fifteen variants at levels 1, 3, 5 and so on up to 29, three more than the twelve bars the
    // popup starts with.
    for (int i = 0; i < 15; ++i) many.push_back({1 + i * 2, 10});
    auto tables = SmallTables();
    tables[1] = MakeDish(DishCode::Wap, many);
    s.Dishes(tables);
    ASSERT_TRUE(s.Load());
    s.Recipes();
    EXPECT_EQ(s.wp->allBars.size(), 12u);
    s.wp->SideBtnClick(1);
    EXPECT_EQ(s.wp->allBars.size(), 15u);
    for (std::size_t k = 0; k < 15; ++k) EXPECT_TRUE(s.Bar(k)->node()->activeSelf()) << k;
    s.wp->SideBtnClick(0);
    // The three added bars stay in the list for later use and are merely hidden. Don fills three
    // bars, so 3 of the 15 are active.
    EXPECT_EQ(s.wp->allBars.size(), 15u);
    int shown = 0;
    for (std::size_t k = 0; k < 15; ++k) shown += s.Bar(k)->node()->activeSelf();
    EXPECT_EQ(shown, 3);
}

TEST(WinPopup, RecipeBookFromTheMenuButtonAdvancesNothing) {
    ProgressionScene s;
    s.Dishes(SmallTables());
    s.g.prefs().SetInt(SharedPref::HighestLevel, 5);
    ASSERT_TRUE(s.Load());
    Node* recipeBtn = s.g.w().scene->Find("UI/MainMenu/BottomBtns/RecipeBack/RecipeBtn");
    ASSERT_TRUE(Input::ClickNode(recipeBtn));
    s.g.w().Step();
    ASSERT_TRUE(s.wp->node()->activeSelf());
    EXPECT_FALSE(s.wp->iswinPopup);
    // The book shows the stored level as it is. After a win it would be the won level plus one.
    EXPECT_EQ(s.wp->nextLevel, 5);
    EXPECT_FALSE(ProgressionScene::Shown(s.wp->winOnly));
    EXPECT_TRUE(ProgressionScene::Shown(s.wp->recipeOnly));
    s.g.w().StepSeconds(1.5f);
    EXPECT_TRUE(ProgressionScene::Shown(s.wp->closeBtn)) << "the book can be closed";
    // The handler is called although its button belongs to the win view, so the refusal must come
    // from the handler.
    s.wp->RewardBtnPressed();
    EXPECT_FALSE(s.wvp->node()->activeSelf()) << "no coins video in the book";
    s.wp->CloseBtnPressed();
    s.g.w().StepSeconds(0.8f);
    EXPECT_FALSE(s.wp->node()->activeSelf());
    EXPECT_EQ(s.Highest(), 5);
    // This test sets no coins, so 200 is the starting balance, and neither opening nor closing the
    // book may change it.
    EXPECT_EQ(GameManager::GetCoinsCount(), 200);
}

TEST(WinPopup, ScrollGoesToTheDueVariantOnceTheOpeningEnds) {
    ProgressionScene s;
    std::vector<V> many;
    for (int i = 0; i < 8; ++i) many.push_back({3 + i, 10});  // ids 1..8 at levels 3..10
    auto tables = SmallTables();
    tables[0] = MakeDish(DishCode::Don, many);
    tables[3] = MakeDish(DishCode::Bak, {{40, 10}});
    s.Dishes(tables);
    ASSERT_TRUE(s.Load());
    // Winning 6 makes level 7 due. Ids start at level 3, so level 7 is i = 4 and id 5.
    s.Win(6, 30, 10);  // level 7 is id 5 of 8
    ASSERT_EQ(s.wp->curDCode, 0);
    EXPECT_EQ(s.wp->uVCount, 5);
    // The scroll runs once the opening has ended, so the position is read after a wait. The
    // expected value is 1 - 3/6 = 0.5, halfway through the list, with a small tolerance.
    s.g.w().StepSeconds(1.0f);
    EXPECT_NEAR(s.wp->reciepyWindow->verticalNormalizedPosition(), 1.0f - 3.0f / 6.0f, 0.05f);
}

// After every unlock of a sequence, the save says what the popup showed.
TEST(WinPopup, SavedProgressAgreesWithThePopupAfterEveryUnlock) {
    // The dish is the side button's number and the bar is the variant's place in that dish's
    // table, so {0, 2} means Don 6. The other fields are the state expected right after that
    // purchase.
    struct Step {
        int dish;
        std::size_t bar;
        int coinsAfter;
        const char* purchaseAfter;
        int highestAfter;
    };
    struct Sequence {
        const char* what;
        int wonLevel, coins;
        std::vector<Step> steps;
    };
    // In the first sequence 200 - 40 = 160 and 160 - 90 = 70; the level stays at 3 because Don 6
    // is bought ahead of its time. In the second, the last 120 coins pay for a recipe that costs
    // exactly 120. The pizza stores level 5, the one after the win, and not its own 15.
    const Sequence sequences[] = {
        {"due variant, then a future one",
         2,
         200,
         {{0, 1, 160, "1,1,0", 3}, {0, 2, 70, "1,1,1", 3}}},
        {"due coffee bought, then the far coffee",
         1,
         150,
         {{2, 0, 120, "1,0", 2}, {2, 1, 0, "1,1", 2}}},
        {"nothing due, a future pizza", 4, 250, {{5, 0, 50, "1,0", 5}}},
        {"not enough coins: nothing changes", 2, 20, {{0, 1, 20, "1,0,0", 2}}},
    };
    for (const Sequence& q : sequences) {
        ProgressionScene s;
        s.Dishes(SmallTables());
        ASSERT_TRUE(s.Load());
        s.NextRandomDish(5);
        s.Win(q.wonLevel, 10, q.coins);
        for (const Step& st : q.steps) {
            // A first step must pick the due dish if there is one, since other side buttons are
            // ignored until it is bought. Later steps are free to choose.
            s.wp->SideBtnClick(st.dish);
            ASSERT_EQ(s.wp->curDCode, st.dish) << q.what;
            UnlockDishBarConfig* bar = s.Bar(st.bar);
            ASSERT_TRUE(Input::ClickNode(bar->myBtn->node())) << q.what;
            s.g.w().Step();
            const auto code = static_cast<DishCode>(st.dish);
            EXPECT_EQ(s.Coins(), st.coinsAfter) << q.what;
            EXPECT_EQ(s.Purchase(code), st.purchaseAfter) << q.what;
            EXPECT_EQ(s.Highest(), st.highestAfter) << q.what;
            // What the bar shows is what was saved.
            const bool saved = GameProgress::IsVariantUnlocked(code, bar->myData.id);
            EXPECT_EQ(ProgressionScene::Shown(bar->unlockedDscp), saved) << q.what;
            EXPECT_EQ(ProgressionScene::Shown(bar->myBtn), !saved) << q.what;
            // Gives the coin bar one more step to follow the saved balance before its text is
            // read.
            s.g.w().Step();
            EXPECT_EQ(s.g.w().scene->Find("UI/CoinBar/Count")->GetComponent<Text>()->text,
                      std::to_string(st.coinsAfter))
                << q.what;
        }
        // The last sequence leaves this popup open, because 20 coins do not pay for the due Don 3.
        s.nep->node()->SetActive(false);
    }
}

TEST(SettingPopup, PrivacyLinkGoesToTheAddressOpenerAndOnlyAWebOne) {
    ProgressionScene s;
    ASSERT_TRUE(s.Load());
    Node* btn = s.g.w().scene->Find("UI/SettingPopup/Panel/PrivacyBtn");
    ASSERT_NE(btn, nullptr);
    s.gm->SettingBtnPressed();
    s.g.w().StepSeconds(0.5f);
    ASSERT_TRUE(Input::ClickNode(btn));
    s.g.w().Step();
    EXPECT_TRUE(s.fakes.url->opened.empty()) << "no address without the loading scene's settings";
    EXPECT_TRUE(s.g.w().log.Contains("No privacy-policy address is set"));

    // The loading scene's settings, as they come along into the game scene.
    auto* ids = s.g.w().scene->Find("UI")->AddChild("Ids")->AddComponent<PluginsIdSetter>();
    // The component is added after Load and its link changes between clicks, so the address has to
    // be looked up on every click. The second link has a script scheme instead of a web one and
    // must not reach the list of opened addresses.
    for (const char* link : {"https://carhop.example.org/privacy", "javascript:alert(1)"}) {
        ids->privacyLink = link;
        ASSERT_TRUE(Input::ClickNode(btn));
        s.g.w().Step();
    }
    ASSERT_EQ(s.fakes.url->opened.size(), 1u) << "the opener refuses anything but the web";
    EXPECT_EQ(s.fakes.url->opened[0], "https://carhop.example.org/privacy");
}

TEST(WinPopup, TheBackKeyClosesTheTopPopupAndNeverSkipsTheLevelComplete) {
    ProgressionScene s;
    s.Dishes(SmallTables());
    ASSERT_TRUE(s.Load());
    auto back = [&] {
        // One key press, then a second for a closing popup to finish, so each check below sees the
        // settled result of a single press.
        Input::InjectKey(KeyCode::Escape);
        s.g.w().StepSeconds(1.0f);
    };
    s.Recipes();
    s.g.w().StepSeconds(1.0f);
    back();
    EXPECT_FALSE(s.wp->node()->activeSelf()) << "the recipe book closes";
    // One press must do one thing: the key that closes the book must not also bring up the quit
    // question.
    EXPECT_FALSE(s.gm->QuitAppPopupOpen()) << "and asks nothing else";

    s.Win(2, 30, 10);
    s.Bar(1)->BuyBtnClicked();
    ASSERT_TRUE(s.nep->node()->activeSelf());
    back();
    EXPECT_FALSE(s.nep->node()->activeSelf()) << "the not-enough popup closes first";
    EXPECT_TRUE(s.wp->node()->activeSelf());
    // With the not-enough popup gone, the level-complete popup is on top. It takes the key without
    // closing, as Don 3 is still due, and the press does not fall through to the quit question.
    back();
    EXPECT_TRUE(s.wp->node()->activeSelf()) << "a won level goes on only through continue";
    EXPECT_FALSE(s.gm->QuitAppPopupOpen());
}
