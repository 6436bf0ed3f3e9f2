// The payment station of the shipped game scene: the card terminal and the cash drawer,
// driven through the station's operations and through taps on its keys and notes.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/kitchen/InteractionHandler.h"
#include "game/presentation/CameraController.h"
#include "game/progression/WinPopupHandler.h"
#include "game/serving/CashHandler.h"
#include "game/serving/CollectionHandler.h"
#include "support/GameWorld.h"

namespace {
// Loads the shipped scene, leaves the main menu and allows interaction, so each test starts with
// the station at rest and opens its own payment through Open.
struct Payment : ::testing::Test {
    GameWorld g;
    CashHandler* cash = nullptr;
    void SetUp() override {
        ASSERT_TRUE(g.w().LoadSceneFile("scenes/Main.json")) << g.w().lastError;
        g.w().Step();
        GameManager::instance->SetMainMenu(false);
        cash = CashHandler::Instance();
        ASSERT_NE(cash, nullptr);
        InteractionHandler::AllowInteraction = true;
    }
    // Opens a payment with the coin toss, the overpay and the filler digits given.
    void Open(int bill, bool inCash, int overpay = 10, std::vector<int> fillers = {}) {
        // The draws must be pushed in the order SetTotalPrice takes them: coin toss, overpay, then
        // fillers. The overpay is pushed for card payments too, since the fillers come after it.
        // Values are offsets from the lowest result: an overpay of 15 is pushed as 5, a filler 7
        // as 6. A fresh script for each payment keeps unused draws from reaching the next one.
        ScriptedRandom& s = g.Script();
        s.PushInt(inCash ? 1 : 0);
        s.PushInt(overpay - 10);
        for (int f : fillers) s.PushInt(f - 1);
        cash->SetTotalPrice(bill);
    }
    std::vector<int> Keys() {
        std::vector<int> k;
        for (std::size_t i = 0; i < 4; ++i) k.push_back(cash->guessBtns[i].Assignednumber());
        return k;
    }
    // Presses the first key that shows the digit by calling the station directly, without a
    // pointer tap. A missing digit is reported as a failure, but the test goes on.
    void Type(int digit) {
        for (std::size_t i = 0; i < 4; ++i)
            if (cash->guessBtns[i].Assignednumber() == digit) {
                // The station counts its keys from 1, guessBtns from 0.
                cash->AmountBtnClicked(static_cast<int>(i) + 1);
                return;
            }
        ADD_FAILURE() << "no key shows " << digit;
    }
    bool OkUsable() { return cash->okBtn.myBtn->IsInteractable(); }
    // Gives the tappable node of the first drawer note of that worth, or null when there is none.
    Node* Note(int worth) {
        for (auto& n : cash->myNotes)
            if (n.Worth() == worth) return n.intractiveNote.Get();
        return nullptr;
    }
    void Rest() { g.w().StepSeconds(3.0f); }  // every note in flight lands
};
}  // namespace

TEST_F(Payment, CardKeysShowTheBillsDigitsAndDistinctFillers) {
    struct Case {
        int bill;
        std::vector<int> fillers;  // draws for the filler digits (repeats must be skipped)
        std::vector<int> keys;     // the key labels, sorted
    };
    // Bill 7 needs three fillers: the drawn 7 is already a key, 3 is taken, the second 3 is
    // skipped, then 9 and 1 fill up. Only fillers must be distinct: bill 55 keeps both its fives,
    // skips the drawn 5 and takes 9 and 2.
    const Case cases[] = {
        {7, {7, 3, 3, 9, 1}, {1, 3, 7, 9}},
        {120, {2, 1, 5}, {0, 1, 2, 5}},
        {0, {4, 8, 4, 6}, {0, 4, 6, 8}},
        {55, {5, 9, 2}, {2, 5, 5, 9}},
    };
    for (const Case& c : cases) {
        Open(c.bill, false, 10, c.fillers);
        std::vector<int> k = Keys();
        // Sorted because the test fixes which digits appear, not which key shows them.
        std::sort(k.begin(), k.end());
        EXPECT_EQ(k, c.keys) << "bill " << c.bill;
        EXPECT_TRUE(cash->cCardObj->activeSelf());
        EXPECT_FALSE(OkUsable()) << "OK waits for the exact bill";
        EXPECT_FALSE(cash->okBtn.MyTrigger()->enabled());
        cash->ResetCMachine();
    }
}

TEST_F(Payment, TypingTheBillEnablesOkAndTooMuchClearsTheEntry) {
    Open(120, false, 10, {5});
    Type(1);
    Type(2);
    Type(2);
    EXPECT_EQ(cash->ccPaymentText->text, "") << "122 is more than 120";
    EXPECT_FALSE(OkUsable());
    // The cleared entry starts from nothing, so the full bill can be typed again without reopening
    // the payment.
    Type(1);
    Type(2);
    Type(0);
    EXPECT_EQ(cash->PayablePrice(), 120);
    EXPECT_TRUE(OkUsable());
    Type(5);  // one digit more clears the entry, and OK waits again
    EXPECT_EQ(cash->ccPaymentText->text, "");
    EXPECT_FALSE(OkUsable());

    Open(0, false, 10, {1, 2, 3});
    EXPECT_FALSE(OkUsable());
    Type(0);
    EXPECT_TRUE(OkUsable()) << "a bill of 0 is typed as 0";
    // Opened straight over the bill of 0 without a reset, so the 0 typed for that bill must not
    // linger in the entry either.
    Open(70, false, 10, {1, 2});
    Type(0);
    Type(7);
    EXPECT_EQ(cash->ccPaymentText->text, "7") << "a leading 0 is dropped";
}

// Taps on the terminal's keys and OK: OK pays only while the entry is the bill, and looks
// it (flat, with a note of what it waits for) the rest of the time.
TEST_F(Payment, OkPaysOnlyWhenTheTypedNumberIsTheBill) {
    struct Case {
        int bill;
        std::vector<int> typed;  // digits tapped before OK
        const char* entry;       // what the entry shows then
        bool pays;
    };
    const Case cases[] = {
        {24, {2, 4, 2, 2}, "2", false},  // 242 clears, then 2: not the bill
        {24, {2, 4, 2, 2, 4}, "24", true},
        {24, {2}, "2", false},
        {24, {2, 4}, "24", true},
        {0, {}, "", false},  // nothing typed is not 0
        {0, {0}, "0", true},
        {70, {0, 7, 0}, "70", true},  // a leading 0 is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "bill " << c.bill << ", " << c.typed.size() << " digit(s)");
        // Read anew for each case, because the coins of the paid cases stay in the total.
        const int coins = GameManager::GetCoinsCount();
        // None of these fillers is a digit of a bill in the table, so one list serves them all;
        // shorter needs leave the rest undrawn.
        Open(c.bill, false, 10, {3, 5, 6, 8});
        // Real taps go through the screen position of a key, so the camera must have moved to the
        // station first.
        ASSERT_TRUE(
            g.w().StepUntil([] { return CameraController::instance->IsCamShifted(); }, 600));
        g.w().StepSeconds(0.5f);
        for (int d : c.typed) {
            bool tapped = false;
            // The search stops at the first tap that lands, so one digit never presses two keys.
            for (const BtnConfig& k : cash->guessBtns)
                if (!tapped && k.Assignednumber() == d) tapped = Input::ClickNode(k.myBtn->node());
            ASSERT_TRUE(tapped) << "no key shows " << d;
            g.w().Step(2);
        }
        EXPECT_EQ(cash->ccPaymentText->text, c.entry);
        EXPECT_EQ(OkUsable(), c.pays);
        EXPECT_EQ(cash->okBtnOff->activeSelf(), !c.pays) << "OK lies flat while it waits";
        // Tapped even while OK lies flat, to show that the button itself refuses. The direct
        // OkBtnPressed call further down skips the button and tests the check inside the station;
        // in a paying case it is also a second press that must not pay again.
        Input::ClickNode(cash->okBtn.myBtn->node());
        g.w().StepSeconds(0.2f);
        EXPECT_EQ(cash->successStarts, c.pays ? 1 : 0);
        cash->OkBtnPressed();  // whatever presses it: a wrong number never pays
        g.w().Step(2);
        EXPECT_EQ(GameManager::GetCoinsCount(), coins + (c.pays ? c.bill : 0));
        EXPECT_EQ(cash->successStarts, c.pays ? 1 : 0);
        // The success sequence runs for seconds after the coins are paid. Left running, it would
        // reach the win during a later case; the counter is cleared too, as each case expects 0 or
        // 1.
        cash->StopAllRoutines();
        cash->ResetCMachine();
        cash->successStarts = 0;
    }
}

TEST_F(Payment, OkTwiceStartsOneSuccessAndTheCoinsGrowOnceBeforeTheWin) {
    const int before = GameManager::GetCoinsCount();
    GameManager::instance->curLevel = 4;
    Open(120, false, 10, {5});
    for (int d : {1, 2, 0}) Type(d);
    cash->OkBtnPressed();
    cash->OkBtnPressed();  // a double press within the frame
    EXPECT_EQ(cash->successStarts, 1);
    EXPECT_EQ(cash->count, 2);
    EXPECT_EQ(GameManager::GetCoinsCount(), before) << "not before the end of the frame";
    g.w().Step(2);
    cash->OkBtnPressed();
    EXPECT_EQ(cash->successStarts, 1);
    EXPECT_EQ(GameManager::GetCoinsCount(), before + 120) << "paid at the end of the frame";
    EXPECT_FALSE(cash->canDoPayment);
    // 5.617 s from OK to the win for a card payment.
    g.w().StepSeconds(5.4f);
    EXPECT_EQ(GameManager::instance->levelsWon, 0);
    EXPECT_TRUE(CollectionHandler::Instance()->foodBag->activeSelf());
    // The waits of 5.4 s and 0.4 s lie on either side of the 5.617 s, so a win that comes clearly
    // early or late fails one of the two checks.
    g.w().StepSeconds(0.4f);
    EXPECT_EQ(GameManager::instance->levelsWon, 1);
    EXPECT_EQ(GameManager::GetCoinsCount(), before + 120);
    EXPECT_EQ(GameManager::GetHighestLevel(), 1) << "the level-complete popup stores the next";
    EXPECT_TRUE(GameManager::instance->wPh->node()->activeSelf());
    EXPECT_EQ(cash->count, 0) << "reset after the win";
    EXPECT_FALSE(cash->cCardObj->activeSelf());
    EXPECT_FALSE(cash->winPartical->activeSelf());
}

TEST_F(Payment, CustomerOverpaysTenTo149) {
    // Both ends of the range and a value between. For 77 the customer hands over 35 + 77 = 112,
    // and the change display shows 77.
    for (int overpay : {10, 77, 149}) {
        Open(35, true, overpay);
        EXPECT_EQ(cash->customerPayedAmount, 35 + overpay);
        EXPECT_EQ(cash->cMacPayedTxt->text, std::to_string(35 + overpay));
        EXPECT_EQ(cash->cMacChangeTxt->text, std::to_string(overpay));
        EXPECT_EQ(cash->cMacPriceTxt->text, "35");
        EXPECT_FALSE(cash->cCardObj->activeSelf());
        cash->ResetCMachine();
    }
}

TEST_F(Payment, ChangeOfFifteenAsTenAndFiveFinishesOnce) {
    const int before = GameManager::GetCoinsCount();
    Open(35, true, 15);
    cash->TapOnPaisa(10);
    cash->TapOnPaisa(5);
    EXPECT_EQ(cash->cMacChangeTxt->text, "0") << "the display runs ahead of the notes";
    cash->TapOnPaisa(1);
    EXPECT_EQ(cash->notePrice, 15) << "taps once the change is exact are ignored";
    g.w().StepUntil([&] { return cash->successStarts > 0; }, 600);
    EXPECT_EQ(cash->usedNotes.size(), 1u) << "the first copy to rest starts the success";
    Rest();
    // The second note has landed by now and must not start another success.
    EXPECT_EQ(cash->successStarts, 1);
    EXPECT_EQ(cash->usedNotes.size(), 2u);
    // Tries to take back the first given note, which would lower notePrice to 5 if it were
    // allowed.
    cash->GetThisPesaBack(0);
    g.w().Step(3);
    EXPECT_EQ(cash->notePrice, 15) << "given notes stay once the change is exact";
    g.w().StepSeconds(5.0f);
    // The player earns the bill of 35, not the 50 that the customer handed over.
    EXPECT_EQ(GameManager::GetCoinsCount(), before + 35);
    EXPECT_TRUE(cash->usedNotes.empty());
}

TEST_F(Payment, TwentyTooManyIsTakenBackByATap) {
    Open(35, true, 15);
    g.w().StepUntil([] { return CameraController::instance->IsCamShifted(); }, 600);
    // 15 of change less a note of 20 leaves the display at -5, so the payment cannot finish until
    // the note is taken back.
    ASSERT_TRUE(Input::ClickNode(Note(20)));
    g.w().Step(2);
    EXPECT_EQ(cash->cMacChangeTxt->text, "-5");
    EXPECT_FALSE(cash->noteFlypos[0].IAmFree());
    // In flight it takes no tap.
    ASSERT_EQ(cash->usedNotes.size(), 0u);
    // Held through a Handle because the copy is destroyed later in the test; the handle then reads
    // as empty, where a raw pointer would dangle.
    const Handle<Node> copy = cash->noteFlypos[0].myPosHolder;
    g.w().StepSeconds(0.5f);
    ASSERT_TRUE(Input::ClickNode(copy.Get()));
    g.w().Step(2);
    EXPECT_EQ(cash->notePrice, 20);
    Rest();
    ASSERT_EQ(cash->usedNotes.size(), 1u);
    EXPECT_EQ(cash->usedNotes[0].Get(), copy.Get());
    ASSERT_TRUE(Input::ClickNode(copy.Get()));
    g.w().Step(2);
    EXPECT_EQ(cash->cMacChangeTxt->text, "15");
    EXPECT_FALSE(cash->noteFlypos[0].IAmFree()) << "the slot is freed at the lift point";
    g.w().StepUntil([&] { return cash->noteFlypos[0].IAmFree(); }, 600);
    EXPECT_TRUE(cash->usedNotes.empty());
    g.w().StepSeconds(2.0f);
    EXPECT_FALSE(copy) << "back in the drawer and gone";
    // With the 20 gone, 10 and 5 make exactly 15, so the earlier mistake does not stop the payment
    // from succeeding once.
    for (int w : {10, 5}) {
        ASSERT_TRUE(Input::ClickNode(Note(w)));
        g.w().Step(10);
    }
    Rest();
    EXPECT_EQ(cash->successStarts, 1);
}

TEST_F(Payment, EverySlotTakenIgnoresTheTap) {
    // The large change keeps notes of 1 from adding up to the exact amount, so the last tap is
    // refused for lack of a slot and not because the change is complete.
    Open(10, true, 149);
    for (std::size_t i = 0; i < cash->noteFlypos.size(); ++i) cash->TapOnPaisa(1);
    // Earlier taps log too. After clearing, the count covers the refused tap alone, which reports
    // each slot once.
    g.w().log.Clear();
    cash->TapOnPaisa(1);
    EXPECT_EQ(g.w().log.Count("not free"), static_cast<int>(cash->noteFlypos.size()));
    EXPECT_EQ(cash->notePrice, static_cast<int>(cash->noteFlypos.size()));
}

TEST_F(Payment, NothingIsTakenWhileThePaymentIsClosedAndLeavingClearsTheCounter) {
    cash->TapOnPaisa(10);
    cash->AmountBtnClicked(1);
    cash->OkBtnPressed();
    EXPECT_EQ(cash->notePrice, 0);
    EXPECT_EQ(cash->successStarts, 0) << "a stray OK at rest pays nothing";
    Open(20, false, 30, {1, 3, 4});
    cash->TapOnPaisa(10);
    EXPECT_EQ(cash->notePrice, 0) << "the drawer is shut during a card payment";
    // 20 and 5 leave 5 of the 30 still owed, so the change is never exact and no success could
    // come from it.
    Open(20, true, 30);
    cash->TapOnPaisa(20);
    cash->TapOnPaisa(5);
    g.w().StepSeconds(0.3f);
    cash->ResetCMachine();  // the player leaves with notes in the air
    // Long enough for the notes to have landed, had they kept flying: a late landing must not
    // refill the counter or start a success.
    g.w().StepSeconds(4.0f);
    EXPECT_EQ(cash->notePrice, 0);
    EXPECT_TRUE(cash->usedNotes.empty());
    for (const auto& s : cash->noteFlypos) EXPECT_TRUE(s.IAmFree());
    EXPECT_EQ(cash->successStarts, 0);
}

TEST_F(Payment, LeavingTheLevelClearsTheCounterAndTheStationWithoutAWin) {
    const int coins = GameManager::GetCoinsCount();
    const int level = GameManager::GetHighestLevel();
    CollectionHandler* area = CollectionHandler::Instance();
    // Puts a dish on the collection area directly, so that leaving has an order to clear without
    // playing through the kitchen.
    Node* dish = g.w().CreateNode("Dish");
    dish->SetPosition(area->collectionPoint->position());
    area->SendToCollectionPoint(dish, MachineName::DonutCounter);
    Open(35, true, 15);
    // 10 of the 15 is given, so the player leaves with the payment unfinished and a slot in use.
    cash->TapOnPaisa(10);
    area->foodBag->SetActive(true);
    GameManager::instance->LetGoBtnPressed();
    g.w().StepSeconds(0.6f);
    EXPECT_TRUE(area->customerOrder.empty());
    EXPECT_FALSE(area->foodBag->activeSelf());
    EXPECT_EQ(cash->notePrice, 0);
    for (const auto& s : cash->noteFlypos) EXPECT_TRUE(s.IAmFree());
    // More time passes so that anything still running would show itself as coins, a new level or a
    // win.
    g.w().StepSeconds(3.0f);
    EXPECT_EQ(GameManager::GetCoinsCount(), coins);
    EXPECT_EQ(GameManager::GetHighestLevel(), level);
    EXPECT_EQ(GameManager::instance->levelsWon, 0);
}
