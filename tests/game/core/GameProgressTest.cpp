// Saved progress: defaults of a fresh install, the clamps, and purchase strings that no longer
// match their dish.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefs.h"
#include "game/core/GameProgress.h"
#include "game/core/GameSession.h"
#include "game/core/SharedPref.h"

namespace {

// Variant ids run from 1 with no gaps, so variant id sits at index id - 1, the same place it takes
// in a purchase string. MakeDish(DishCode::Don, 3) gives ids 1, 2, 3 with 10, 20, 30 in the
// fifth-from-first numeric run; a count of 0 leaves myVarData empty but still adds the one
// ingredient.
DishData MakeDish(DishCode code, int variants) {
    DishData dish;
    dish.dCode = code;
    dish.myIng.push_back({"Base", 1, 5, "circle"});
    for (int id = 1; id <= variants; ++id) {
        dish.myVarData.push_back({"V" + std::to_string(id), id, id + 1, 10 * id, 0, {1}, "star"});
    }
    return dish;
}

// Each test gets an empty in-memory store, installed as the shared one, and a session holding
// small tables. GameProgress is called statically and reaches both through shared state, so the
// tests can alter the store or the tables directly and watch what the next call returns.
class GameProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto fresh = std::make_unique<MemoryPrefs>();
        // The raw pointer has to be taken before the move below, which leaves fresh null.
        prefs = fresh.get();
        // The store that was shared before is kept so that TearDown can put it back.
        previousPrefs = Prefs::SetShared(std::move(fresh));
        // Five levels; donut with 3 variants, wrap with 2, coffee with none; no pizza table.
        GameContent content;
        // Ids 1 to 5 make 5 the upper bound that the highest-level tests expect.
        for (int id = 1; id <= 5; ++id) content.gameData.allLevels.push_back({"", id, 0, "", {}});
        content.allDishesData = {MakeDish(DishCode::Don, 3), MakeDish(DishCode::Wap, 2),
                                 MakeDish(DishCode::Cof, 0)};
        // The fixture's own store stays shared: the session only brings the tables.
        session = std::make_unique<GameSession>(std::move(content), SoundsData{}, nullptr, nullptr);
        // This flag is static and outlives a test, so a true left by an earlier one would let the
        // coin test pass without a refresh request.
        GameProgress::coinsChanged = false;
    }
    void TearDown() override {
        // The session goes while the fixture's store is still shared. A test may already have
        // reset it, and a second reset of an empty unique_ptr does nothing.
        session.reset();
        Prefs::SetShared(std::move(previousPrefs));
    }
    // The reference points into the session, so it must not be used after session.reset().
    GameContent& Content() { return session->content; }

    // The marker tells a missing key from one that holds an empty string.
    std::string Stored(const std::string& key) { return prefs->GetString(key, "<absent>"); }

    // Not owned: the store belongs to the shared slot from SetUp until TearDown replaces it.
    MemoryPrefs* prefs = nullptr;
    std::unique_ptr<Prefs> previousPrefs;
    std::unique_ptr<GameSession> session;
};

TEST_F(GameProgressTest, FreshInstallReadsDefaultsWithoutWritingThem) {
    EXPECT_EQ(GameProgress::initialCoinsCount, 200);
    EXPECT_EQ(GameProgress::GetCoinsCount(), 200);
    EXPECT_EQ(GameProgress::GetHighestLevel(), 1);
    EXPECT_EQ(GameProgress::LastDishLevel(-1), 1);
    EXPECT_EQ(GameProgress::NextDishLevel(-1), 2);
    // Reading a number leaves no trace in the store, unlike reading a purchase string, which the
    // next test covers.
    EXPECT_TRUE(prefs->Entries().empty());
}

// The default has one element per variant. The donut starts with its first variant open,
// \"1,0,0\", while the wrap starts fully locked, \"0,0\".
TEST_F(GameProgressTest, FirstReadOfAPurchaseStringStoresItsDefault) {
    EXPECT_EQ(GameProgress::GetUnlockedVarIDs(DishCode::Don), std::vector<int>{1});
    EXPECT_EQ(Stored("PurchaseDishDon"), "1,0,0");

    EXPECT_TRUE(GameProgress::GetUnlockedVarIDs(DishCode::Wap).empty());
    EXPECT_EQ(Stored("PurchaseDishWap"), "0,0");

    // A table without variants still gets its single element.
    EXPECT_EQ(GameProgress::GetPurhcaseString(DishCode::Cof), "0");
    EXPECT_EQ(Stored("PurchaseDishCof"), "0");
}

// Without a table the number of variants is unknown. A stored string is later returned as it
// stands, so saving \"0\" here would leave the pizza with one element even after its table of four
// arrives.
TEST_F(GameProgressTest, DishWithoutTableIsNotGivenAStoredGuess) {
    LogCapture log;
    EXPECT_EQ(GameProgress::GetPurhcaseString(DishCode::Piz), "0");
    EXPECT_TRUE(GameProgress::GetUnlockedVarIDs(DishCode::Piz).empty());
    EXPECT_FALSE(prefs->HasKey("PurchaseDishPiz"));
    EXPECT_TRUE(log.Contains("No dish table for Piz"));

    // Once the table exists, the real default is written.
    Content().allDishesData.push_back(MakeDish(DishCode::Piz, 4));
    EXPECT_EQ(GameProgress::GetPurhcaseString(DishCode::Piz), "0,0,0,0");
    EXPECT_EQ(Stored("PurchaseDishPiz"), "0,0,0,0");
}

TEST_F(GameProgressTest, PurchaseKeysEndWithTheDishName) {
    // Indexed by the enum's numeric value, so the names must stay in the order of DishCode.
    const char* expected[] = {"PurchaseDishDon", "PurchaseDishWap", "PurchaseDishCof",
                              "PurchaseDishBak", "PurchaseDishChl", "PurchaseDishPiz"};
    for (DishCode code : kAllDishCodes) {
        GameProgress::SetDishPurchaseData("1,1", code);
        EXPECT_EQ(Stored(expected[static_cast<int>(code)]), "1,1");
    }
    // Six entries for six codes: two dishes sharing a key would overwrite each other and lower the
    // count.
    EXPECT_EQ(prefs->Entries().size(), 6u);
}

// Reading does not pad: the donut has three variants here, yet the two stored elements come back
// alone and variant 3 simply counts as locked.
TEST_F(GameProgressTest, StoredStringIsReturnedUnchangedEvenWhenTheDishGrew) {
    prefs->SetString("PurchaseDishDon", "1,1");  // written when the donut had two variants
    EXPECT_EQ(GameProgress::GetPurhcaseString(DishCode::Don), "1,1");
    EXPECT_EQ(Stored("PurchaseDishDon"), "1,1");
    EXPECT_EQ(GameProgress::GetUnlockedVarIDs(DishCode::Don), (std::vector<int>{1, 2}));
}

// An id is the element's position counted from 1, and empty elements keep their place: in \",1\"
// the first is empty, so the \"1\" is variant 2. In \"1, 1,true,01,1,\" only the first and fifth
// elements match exactly.
TEST_F(GameProgressTest, UnlockedIdsAreThePositionsHoldingExactlyOne) {
    struct Case {
        const char* stored;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"1,0,1", {1, 3}},
        {"0,0,0", {}},
        {"1,0,1,0,1", {1, 3, 5}},     // longer than the dish: read as stored
        {"0,1", {2}},                 // shorter: the missing variant is locked
        {"1, 1,true,01,1,", {1, 5}},  // only an exact "1" unlocks
        {",1", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs->SetString("PurchaseDishDon", c.stored);
        EXPECT_EQ(GameProgress::GetUnlockedVarIDs(DishCode::Don), c.ids);
    }
}

// Id 3 exists in the dish but lies beyond the two stored elements; 99, 0 and -1 are outside the
// dish as well. Each must answer locked instead of indexing the string.
TEST_F(GameProgressTest, IsVariantUnlockedNeverReadsPastTheEnd) {
    prefs->SetString("PurchaseDishDon", "0,1");  // the dish has three variants
    EXPECT_FALSE(GameProgress::IsVariantUnlocked(DishCode::Don, 1));
    EXPECT_TRUE(GameProgress::IsVariantUnlocked(DishCode::Don, 2));
    EXPECT_FALSE(GameProgress::IsVariantUnlocked(DishCode::Don, 3));
    EXPECT_FALSE(GameProgress::IsVariantUnlocked(DishCode::Don, 99));
    EXPECT_FALSE(GameProgress::IsVariantUnlocked(DishCode::Don, 0));
    EXPECT_FALSE(GameProgress::IsVariantUnlocked(DishCode::Don, -1));

    // On a fresh wrap the first read builds the default, all locked.
    EXPECT_FALSE(GameProgress::IsVariantUnlocked(DishCode::Wap, 1));
    EXPECT_EQ(Stored("PurchaseDishWap"), "0,0");
}

// The result has exactly as many elements as the dish has variants. For \"1,0\" with id 2 of 4,
// padding gives \"1,0,0,0\" and marking gives \"1,1,0,0\". Ids outside 1 to the variant count mark
// nothing, and a count of 0 yields an empty string.
TEST_F(GameProgressTest, WithVariantUnlockedFitsTheStringToTheDish) {
    struct Case {
        const char* purchase;
        int varId;
        int variants;
        const char* result;
    };
    const Case cases[] = {
        {"1,0,0", 2, 3, "1,1,0"},
        {"1,0", 3, 3, "1,0,1"},  // short string: padded locked, then marked
        {"1,0", 2, 4, "1,1,0,0"},
        {"1,0,0,1", 2, 3, "1,1,0"},  // long string: cut to the dish
        {"", 1, 2, "1,0"},
        {"1,0", 5, 2, "1,0"},  // no such variant: nothing marked
        {"1,0,0", 0, 3, "1,0,0"},
        {"0", 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.purchase);
        EXPECT_EQ(GameProgress::WithVariantUnlocked(c.purchase, c.varId, c.variants), c.result);
    }
}

TEST_F(GameProgressTest, SetCoinsCountStoresAndAsksTheCoinTextToRefresh) {
    // The fresh default of 200 plus 35 gives the 235 expected below.
    GameProgress::SetCoinsCount(GameProgress::GetCoinsCount() + 35);
    EXPECT_TRUE(GameProgress::coinsChanged);
    EXPECT_EQ(prefs->GetInt("Coins", -1), 235);
    EXPECT_EQ(GameProgress::GetCoinsCount(), 235);

    GameProgress::coinsChanged = false;  // what the coin text does once it has shown it
    // Zero is a real balance: it must read back as 0, not fall back to the default of 200.
    GameProgress::SetCoinsCount(0);
    EXPECT_TRUE(GameProgress::coinsChanged);
    EXPECT_EQ(GameProgress::GetCoinsCount(), 0);
}

// Values are held to 1 through 5. The cases run in sequence on one store, so 0 following 100 also
// shows that a lower value replaces a higher one: the setter does not keep a maximum.
TEST_F(GameProgressTest, SetHighestLevelKeepsToTheLevelsThereAre) {
    const std::pair<int, int> cases[] = {{3, 3},   {4, 4}, {5, 5},  {6, 5},
                                         {100, 5}, {0, 1}, {-3, 1}, {INT_MIN, 1}};
    for (const auto& [given, stored] : cases) {
        SCOPED_TRACE(given);
        GameProgress::SetHighestLevel(given);
        EXPECT_EQ(GameProgress::GetHighestLevel(), stored);
    }
}

TEST_F(GameProgressTest, SetHighestLevelWithoutContentStoresTheValueAndSaysSo) {
    // With no level list there is no upper bound to apply, so 42 survives although the fixture had
    // five levels.
    session.reset();  // no session: no content
    LogCapture log;
    GameProgress::SetHighestLevel(42);
    EXPECT_EQ(GameProgress::GetHighestLevel(), 42);
    // One error covers the set and the read together; the read adds none.
    EXPECT_EQ(log.ErrorCount(), 1);
}

// One function serves as getter and setter: -1 returns the saved value, while any other argument
// is stored and the call returns 0.
TEST_F(GameProgressTest, DishMilestonesReadWithMinusOneAndStoreOtherwise) {
    EXPECT_EQ(GameProgress::LastDishLevel(5), 0);
    EXPECT_EQ(prefs->GetInt("LastDishLevel", -1), 5);
    EXPECT_EQ(GameProgress::LastDishLevel(-1), 5);

    EXPECT_EQ(GameProgress::NextDishLevel(9), 0);
    EXPECT_EQ(GameProgress::NextDishLevel(-1), 9);
    // Storing the next milestone leaves the last one as it was.
    EXPECT_EQ(GameProgress::LastDishLevel(-1), 5);

    // Only -1 reads: any other value is stored, within the bounds of a level.
    EXPECT_EQ(GameProgress::NextDishLevel(-2), 0);
    // The last milestone is 5, so the lowest next one is 5 + 1 = 6, whatever smaller number was
    // given.
    EXPECT_EQ(GameProgress::NextDishLevel(-1), 6) << "never at or before the last milestone";
    EXPECT_EQ(GameProgress::LastDishLevel(0), 0);
    EXPECT_EQ(GameProgress::LastDishLevel(-1), 1);
}

TEST_F(GameProgressTest, EverySavedNumberIsReadWithinItsRange) {
    struct Case {
        const std::string& key;
        int stored;
        int (*read)();
        int expected;
    };
    // These lambdas capture nothing, which lets them convert to the plain function pointer in
    // Case.
    auto coins = [] { return GameProgress::GetCoinsCount(); };
    auto level = [] { return GameProgress::GetHighestLevel(); };
    auto last = [] { return GameProgress::LastDishLevel(-1); };
    auto next = [] { return GameProgress::NextDishLevel(-1); };
    // The highest level is capped by the five levels of the content, the milestones by the
    // maxLevel constant. With no last milestone saved it defaults to 1, so the next one cannot
    // read below 2.
    const Case cases[] = {
        {SharedPref::Coins, -50, coins, 0},
        {SharedPref::Coins, INT_MAX, coins, GameProgress::maxCoins},
        {SharedPref::HighestLevel, -7, level, 1},
        {SharedPref::HighestLevel, 0, level, 1},
        {SharedPref::HighestLevel, INT_MAX, level, 5},
        {SharedPref::HighestLevel, INT_MIN, level, 1},
        {SharedPref::LastDishLevel, INT_MIN, last, 1},
        {SharedPref::LastDishLevel, INT_MAX, last, GameProgress::maxLevel},
        {SharedPref::NextDishLevel, INT_MIN, next, 2},
        {SharedPref::NextDishLevel, INT_MAX, next, GameProgress::maxLevel + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " = " + std::to_string(c.stored));
        // A last milestone left over from an earlier case would raise the lower bound of the next
        // milestone and upset its expected 2.
        prefs->DeleteAll();
        // Written straight to the store, past the setters, so the range has to be applied on
        // reading.
        prefs->SetInt(c.key, c.stored);
        EXPECT_EQ(c.read(), c.expected);
    }
    // A number stored as text (a hand-edited save) is that number, held to the same range;
    // other text where a number belongs reads as the default.
    prefs->DeleteAll();
    prefs->SetString(SharedPref::HighestLevel, "3");
    EXPECT_EQ(GameProgress::GetHighestLevel(), 3);
    prefs->SetString(SharedPref::HighestLevel, "9");
    EXPECT_EQ(GameProgress::GetHighestLevel(), 5);
    prefs->SetString(SharedPref::HighestLevel, "nine");
    EXPECT_EQ(GameProgress::GetHighestLevel(), 1);
}

TEST_F(GameProgressTest, DishLookupsFindTheFirstTableOrNothing) {
    // A second donut table goes behind the first to show which of two duplicates a lookup picks.
    DishData second = MakeDish(DishCode::Don, 1);
    second.myIng[0].name = "Second donut table";
    Content().allDishesData.push_back(second);

    // Taken after the push_back, which may move the vector's elements. The checks compare
    // addresses, so the lookups must return pointers into the session's content and not copies.
    const DishData* donut = GameProgress::GetDishData(DishCode::Don);
    ASSERT_NE(donut, nullptr);
    EXPECT_EQ(donut, &Content().allDishesData[0]);
    EXPECT_EQ(GameProgress::GetDishVariants(DishCode::Wap), &Content().allDishesData[1].myVarData);
    EXPECT_EQ(GameProgress::GetDishIngredients(DishCode::Wap), &Content().allDishesData[1].myIng);

    EXPECT_EQ(GameProgress::GetDishData(DishCode::Piz), nullptr);
    EXPECT_EQ(GameProgress::GetDishVariants(DishCode::Piz), nullptr);
    EXPECT_EQ(GameProgress::GetDishIngredients(DishCode::Piz), nullptr);
    // A value outside the enum must find nothing, just like a dish with no table.
    EXPECT_EQ(GameProgress::GetDishData(static_cast<DishCode>(-1)), nullptr);

    // This destroys the tables, so donut dangles from here on and must not be read.
    session.reset();  // no session: no content
    EXPECT_EQ(GameProgress::GetDishData(DishCode::Don), nullptr);
    EXPECT_EQ(GameProgress::GetDishVariants(DishCode::Don), nullptr);
}

TEST(SharedPrefTest, EntriesSpellTheirOwnNames) {
    // The macro guarantees name == text; these are the spellings saved data depends on.
    EXPECT_EQ(SharedPref::PurchaseDish, "PurchaseDish");
    // Odd spellings are part of the key: changing one would leave values saved under the old key
    // unread.
    EXPECT_EQ(SharedPref::PolicyPopupApear, "PolicyPopupApear");
    EXPECT_EQ(SharedPref::resetFunal, "resetFunal");
    EXPECT_EQ(SharedPref::packageURL, "packageURL");
    EXPECT_EQ(SharedPref::HasUserConsentForInformationSharing,
              "HasUserConsentForInformationSharing");
}

}  // namespace
