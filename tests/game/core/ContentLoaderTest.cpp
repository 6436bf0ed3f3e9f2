// Content loading: broken files are refused with a message that leads straight to the fault,
// and the shipped content loads, plays in order and keeps its balancing sheet true.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/Prefs.h"
#include "game/core/ContentLoader.h"
#include "game/core/GameProgress.h"
#include "game/core/GameSession.h"
#include "game/core/Picture.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A small content set that passes every rule; each case breaks one thing in it.
struct ContentSet {
    // The cases edit these values in memory and nothing reaches the disk until Write, so a case
    // may also remove a field or give it the wrong type.
    json levels;
    json balance;
    // One entry becomes one file under dishes/. A case that erases an entry therefore leaves that
    // table off the disk, as FiveTables does with pizza.json.
    std::map<std::string, json> dishes;    // file name -> table
    // A json value can only be dumped as well-formed text, so a syntax error has to come in as
    // plain text. While this is set, `levels` is not written.
    std::optional<std::string> rawLevels;  // replaces levels.json text when set

    // Builds one row of `myIng`. The icon has the form name:#rrggbb, so the colour part goes
    // through the loader in the base set too.
    static json Ing(int id, int price) {
        return {{"name", "Item " + std::to_string(id)},
                {"id", id},
                {"iPrice", price},
                {"ingRender", "circle:#a0b0c0"}};
    }
    // Builds one row of `myVarData`. The price follows from the id, so variant 2 costs 20. A
    // braced list such as {1, 2} arrives here as a JSON array.
    static json Var(int id, int unlockLevel, json combo) {
        return {{"name", "Variant " + std::to_string(id)},
                {"id", id},
                {"unlockLevel", unlockLevel},
                {"unlockPrice", 10 * id},
                {"ingCombo", std::move(combo)},
                {"varImg", "star"}};
    }
    // Every table gets the ingredients 1 (price 5) and 2 (price 3), so a combo in this set may
    // name just those two ids. The `_note` key shows that notes pass, while UnknownDishField shows
    // that another unknown key is refused.
    static json Dish(const char* code, json vars) {
        return {{"_note", "notes for authors are skipped"},
                {"dCode", code},
                {"myIng", json::array({Ing(1, 5), Ing(2, 3)})},
                {"myVarData", std::move(vars)}};
    }

    // The unlock levels are spread so that levels 1 to 8 unlock one variant each: donut 1 and 2,
    // wrap 3 and 8, coffee 4, bakery 5, chiller 6, pizza 7. The loader refuses two unlocks at one
    // level, so a new variant here needs a level of its own.
    ContentSet() {
        dishes["donut.json"] = Dish("Don", json::array({Var(1, 1, {1}), Var(2, 2, {1, 2})}));
        dishes["wrap.json"] = Dish("Wap", json::array({Var(1, 3, {1, 2}), Var(2, 8, {1})}));
        // The combos from here on also keep the rules of their dish: coffee begins with its base
        // 1, pizza has the sauce 2 second, and bakery holds a single item.
        dishes["coffee.json"] = Dish("Cof", json::array({Var(1, 4, {1, 2})}));
        dishes["bakery.json"] = Dish("Bak", json::array({Var(1, 5, {1})}));
        dishes["chiller.json"] = Dish("Chl", json::array({Var(1, 6, {2})}));
        dishes["pizza.json"] = Dish("Piz", json::array({Var(1, 7, {1, 2})}));
        // An order entry reads amount-dish-variant, so "2-Don-2" is two portions of donut variant
        // 2. Levels 2 and 3 order a variant at the very level that unlocks it, which is the
        // earliest the loader allows.
        levels = {{"levels",
                   json::array({
                       {{"name", "One"}, {"levelID", 1}, {"tutId", 1}, {"OrderString", "1-Don-1"}},
                       {{"name", "Two"},
                        {"levelID", 2},
                        {"tutId", 0},
                        {"OrderString", "1-Don-1,2-Don-2"}},
                       {{"name", "Three"},
                        {"levelID", 3},
                        {"tutId", 5},
                        {"OrderString", "1-Wap-1,1-Don-2"}},
                   })}};
        // One row for three levels is enough here, because the loader takes the sheet without
        // matching it to the levels. That match is tested on the shipped content further down.
        balance = {{"lcd", json::array({{{"lId", 1},
                                         {"earnedCoins", 5},
                                         {"dishUnlockCoin", 0},
                                         {"TotalEarning", 205},
                                         {"totalsubAmount", 0},
                                         {"remainingCoins", 205}}})}};
    }

    // The index counts from 0, so Level(1) is the level with levelID 2. The reference points into
    // `levels`, which lets a case assign to a field or erase it in place.
    json& Level(int index) { return levels["levels"][static_cast<std::size_t>(index)]; }
    // The index is the variant id less one. The file name must be one of the six keys: the map's
    // [] would add an empty entry for a misspelt name, and the case would then break something
    // other than it says.
    json& Variant(const std::string& file, int index) {
        return dishes[file]["myVarData"][static_cast<std::size_t>(index)];
    }

    // Puts the set on disk as a content root. The old directory goes first, so no table from an
    // earlier write can be counted among the dishes. Each stream is a temporary that closes at the
    // end of its statement, so the files are complete on return.
    void Write(const fs::path& dir) const {
        fs::remove_all(dir);
        fs::create_directories(dir / "dishes");
        std::ofstream(dir / "levels.json") << (rawLevels ? *rawLevels : levels.dump(2));
        // A null balance means no balance.json at all, which is how the NoSheet case gets its
        // missing file.
        if (!balance.is_null()) std::ofstream(dir / "balance.json") << balance.dump(2);
        for (const auto& [name, table] : dishes)
            std::ofstream(dir / "dishes" / name) << table.dump(2);
    }
};

// Loads with `dir` as the content root, as the app does with its --content directory.
LoadResult LoadFrom(const fs::path& dir) {
    // The content root is shared by the whole process, so the old one is kept and put back after
    // the load. Otherwise later code would go on looking in a directory that the test has already
    // deleted.
    const std::string previous = Content::Root();
    Content::SetRoot(dir.string());
    LoadResult result = ContentLoader::Load();
    Content::SetRoot(previous);
    return result;
}

// The process id keeps test programs that run at the same time apart, and the label keeps the
// cases of one run apart. The label becomes part of a directory name, so it must be unique and
// free of path separators.
fs::path TempContentDir(const std::string& label) {
    return fs::temp_directory_path() /
           ("carhop_content_" + std::to_string(::getpid()) + "_" + label);
}

// The refusal cases rest on this test: if the unbroken set did not load, a case could be refused
// for a reason other than the one thing it breaks.
TEST(ContentLoaderFixture, TheBaseSetLoads) {
    const fs::path dir = TempContentDir("base");
    ContentSet().Write(dir);
    const LoadResult result = LoadFrom(dir);
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_TRUE(result.error.empty());
    const GameContent& content = *result.content;
    ASSERT_EQ(content.allDishesData.size(), 6u);
    // The tables must come out in the order of their dish codes, not of their file names.
    // bakery.json is first by name, yet its code Bak is 3, so it belongs at index 3.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<int>(content.allDishesData[i].dCode), i);
    ASSERT_EQ(content.gameData.allLevels.size(), 3u);
    const Level& three = content.gameData.allLevels[2];
    EXPECT_EQ(three.levelID, 3);
    EXPECT_EQ(three.tutId, 5);
    ASSERT_EQ(three.myOrderMenu.size(), 2u);
    EXPECT_EQ(three.myOrderMenu[0].elementName, "WrapCounter");
    // VarInfo holds the variant id first and the amount second, the reverse of the order text:
    // "1-Don-2" becomes {2, 1}.
    EXPECT_EQ(three.myOrderMenu[1].orderedVariants, (std::vector<VarInfo>{{2, 1}}));
    ASSERT_EQ(content.lcd.size(), 1u);
    EXPECT_EQ(content.lcd[0].TotalEarning, 205);
    const VData& wrap1 = content.allDishesData[1].myVarData[0];
    EXPECT_EQ(wrap1.unlockLevel, 3);
    EXPECT_EQ(wrap1.ingCombo, (std::vector<int>{1, 2}));
    EXPECT_EQ(wrap1.varImg, "star");
    EXPECT_EQ(content.allDishesData[0].myIng[1].iPrice, 3);
    fs::remove_all(dir);
}

struct BrokenCase {
    // Serves as the test's name and as part of its directory name, so it must be unique within its
    // group and made of letters and digits only, as GoogleTest asks of parameter names.
    const char* label;
    // Changes a fresh, valid set before it is written. It should break a single rule, since the
    // load reports one message and a second break could hide the one under test.
    std::function<void(ContentSet&)> breakIt;
    // Each piece is looked up on its own, in any order. The short pieces leave the wording between
    // them free to change; a long one pins the wording as well.
    std::vector<std::string> mentions;  // file, JSON path, rule, what was found
};

// Empty because the parameter is all the test needs. The groups Levels, Dishes and Balance below
// feed the same test body.
class ContentLoaderRefuses : public ::testing::TestWithParam<BrokenCase> {};

// Builds the set, breaks it, writes it and loads it. A refusal must arrive as a returned result
// with no content and one line of text, not as an exception.
TEST_P(ContentLoaderRefuses, WithOneMessageNamingFilePathAndRule) {
    const BrokenCase& c = GetParam();
    ContentSet set;
    c.breakIt(set);
    const fs::path dir = TempContentDir(c.label);
    set.Write(dir);
    LoadResult result;
    // The result is declared before this line because the macro puts its statement in a block of
    // its own, and the checks below still need the value.
    EXPECT_NO_THROW(result = LoadFrom(dir));
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(result.content.has_value());
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << "one message: " << result.error;
    // The style of every content message: the file as named under the root, then the place.
    EXPECT_TRUE(std::regex_search(
        result.error,
        std::regex(R"(^(levels\.json|balance\.json|dishes(/\w+\.json)?)(: at /[^ ]*)?: )")))
        << result.error;
    // EXPECT rather than ASSERT, so that one run lists all the missing pieces and still reaches
    // the removal of the directory.
    for (const std::string& m : c.mentions) {
        EXPECT_NE(result.error.find(m), std::string::npos)
            << "missing <" << m << "> in: " << result.error;
    }
    fs::remove_all(dir);
}

// `level` is the position in the list, not the levelID: SetOrder(s, 1, ...) changes level 2. That
// is why such cases expect the path /levels/1 next to the words "level 2".
void SetOrder(ContentSet& s, int level, const char* order) {
    s.Level(level)["OrderString"] = order;
}

// The cases go from the file as a whole, through the types and names of fields, to ids and orders.
// Paths count from 0, while "level" and "entry" in the messages count from 1: the trailing comma
// in "1-Don-1," leaves an empty entry 2. VariantStillLocked orders Wap 1 at level 2, one level
// before its unlock at 3.
INSTANTIATE_TEST_SUITE_P(
    Levels, ContentLoaderRefuses,
    ::testing::Values(
        BrokenCase{"NotJson",
                   [](ContentSet& s) { s.rawLevels = "{ \"levels\": [ "; },
                   {"levels.json: not valid JSON", "syntax error"}},
        BrokenCase{"NoLevelList",
                   [](ContentSet& s) { s.levels = json::object(); },
                   {"levels.json: at /: missing field 'levels' of LevelData"}},
        BrokenCase{"LevelListIsAnObject",
                   [](ContentSet& s) { s.levels["levels"] = json::object(); },
                   {"levels.json: at /levels: expected an array, found an object"}},
        BrokenCase{"NoLevels",
                   [](ContentSet& s) { s.levels["levels"] = json::array(); },
                   {"levels.json: at /levels: expected at least one level, found none"}},
        BrokenCase{"MissingOrderString",
                   [](ContentSet& s) { s.Level(1).erase("OrderString"); },
                   {"levels.json: at /levels/1: missing field 'OrderString' of Level"}},
        BrokenCase{
            "LevelIdAsText",
            [](ContentSet& s) { s.Level(0)["levelID"] = "1"; },
            {"levels.json: at /levels/0/levelID: expected a whole number, found the string \"1\""}},
        BrokenCase{"LevelIdFraction",
                   [](ContentSet& s) { s.Level(0)["levelID"] = 1.5; },
                   {"at /levels/0/levelID: expected a whole number, found the number 1.5"}},
        BrokenCase{"TutIdAsBool",
                   [](ContentSet& s) { s.Level(2)["tutId"] = true; },
                   {"at /levels/2/tutId: expected a whole number, found the boolean true"}},
        BrokenCase{"MisspeltField",
                   [](ContentSet& s) {
                       // After these two lines the level both lacks `levelID` and has an unknown
                       // `levelId`. The expected message is the one about the unknown field,
                       // because it shows the author the misspelt word itself.
                       s.Level(0).erase("levelID");
                       s.Level(0)["levelId"] = 1;
                   },
                   {"levels.json: at /levels/0: unknown field 'levelId' of Level"}},
        BrokenCase{"DuplicateLevelId",
                   [](ContentSet& s) { s.Level(2)["levelID"] = 2; },
                   {"/levels/2/levelID", "each level id once", "2 again (also at /levels/1)"}},
        BrokenCase{"GapInLevelIds",
                   [](ContentSet& s) { s.Level(2)["levelID"] = 4; },
                   {"/levels/2/levelID", "from 1 to 3", "found 4"}},
        BrokenCase{"LevelIdZero",
                   [](ContentSet& s) { s.Level(0)["levelID"] = 0; },
                   {"/levels/0/levelID", "found 0"}},
        BrokenCase{"NegativeTutorial",
                   [](ContentSet& s) { s.Level(1)["tutId"] = -1; },
                   {"/levels/1/tutId", "level 2", "found -1"}},
        BrokenCase{"EntryWithTwoFields",
                   [](ContentSet& s) { SetOrder(s, 0, "1-Don"); },
                   {"levels.json", "/levels/0/OrderString", "level 1", "\"1-Don\" has 2 fields"}},
        BrokenCase{"EmptyOrder",
                   [](ContentSet& s) { SetOrder(s, 0, ""); },
                   {"/levels/0/OrderString", "level 1", "has 1 field"}},
        BrokenCase{"TrailingComma",
                   [](ContentSet& s) { SetOrder(s, 1, "1-Don-1,"); },
                   {"/levels/1/OrderString", "level 2", "entry 2"}},
        BrokenCase{"NonNumericAmount",
                   [](ContentSet& s) { SetOrder(s, 0, "one-Don-1"); },
                   {"/levels/0/OrderString", "amount, found \"one\""}},
        BrokenCase{"NegativeAmount",
                   [](ContentSet& s) { SetOrder(s, 0, "-1-Don-1"); },
                   {"/levels/0/OrderString", "level 1", "amount"}},
        BrokenCase{"UnknownDishName",
                   [](ContentSet& s) { SetOrder(s, 1, "1-Don-1,1-Dnut-1"); },
                   {"/levels/1/OrderString", "level 2, entry 2", "a dish name", "found \"Dnut\""}},
        BrokenCase{"DishCodeOutOfRange",
                   [](ContentSet& s) { SetOrder(s, 0, "1-7-1"); },
                   {"/levels/0/OrderString", "level 1", "a dish code from 0 to 5", "found 7"}},
        BrokenCase{"UnknownVariant",
                   [](ContentSet& s) { SetOrder(s, 1, "1-Don-9"); },
                   {"/levels/1/OrderString", "level 2, dish Don", "a variant id of Don (1 to 2)",
                    "found 9"}},
        BrokenCase{
            "VariantTwiceInALine",
            [](ContentSet& s) { SetOrder(s, 1, "1-Don-1,1-Wap-1,2-Don-1"); },
            {"/levels/1/OrderString", "level 2, dish Don", "each variant once", "variant 1 again"}},
        BrokenCase{
            "AmountAboveEleven",
            [](ContentSet& s) { SetOrder(s, 1, "12-Don-2"); },
            {"/levels/1/OrderString", "level 2, dish Don", "an amount from 1 to 11", "found 12"}},
        BrokenCase{"AmountZero",
                   [](ContentSet& s) { SetOrder(s, 0, "0-Don-1"); },
                   {"level 1, dish Don", "an amount from 1 to 11", "found 0 for variant 1"}},
        BrokenCase{"VariantStillLocked",
                   [](ContentSet& s) { SetOrder(s, 1, "1-Wap-1"); },
                   {"/levels/1/OrderString", "level 2, dish Wap",
                    "only variants unlocked by level 2", "unlocks at level 3"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Several cases sit right on a limit. In UnlockLevelsFall the second wrap unlocks at 3, equal to
// the first, and is refused because the levels must rise strictly. In ComboLongerThanThePreview
// seven ids exceed the six allowed, and the length is what gets reported, although ids 3 to 7 are
// not in the table either.
INSTANTIATE_TEST_SUITE_P(
    Dishes, ContentLoaderRefuses,
    ::testing::Values(
        BrokenCase{"FiveTables",
                   [](ContentSet& s) { s.dishes.erase("pizza.json"); },
                   {"dishes", "expected six dish tables", "found 5", "wrap.json"}},
        BrokenCase{
            "TwoTablesOneCode",
            [](ContentSet& s) { s.dishes["bakery.json"]["dCode"] = "Chl"; },
            {"chiller.json", "/dCode", "six different dish codes", "Chl again", "bakery.json"}},
        BrokenCase{"CodeSix",
                   [](ContentSet& s) { s.dishes["pizza.json"]["dCode"] = 6; },
                   {"dishes/pizza.json: at /dCode: expected one of Don, Wap, Cof, Bak, Chl, Piz or "
                    "their numbers",
                    "found the number 6"}},
        BrokenCase{"CodeMisspelt",
                   [](ContentSet& s) { s.dishes["pizza.json"]["dCode"] = "Pizza"; },
                   {"dishes/pizza.json: at /dCode", "found the string \"Pizza\""}},
        BrokenCase{"NumericCodeAccepted",
                   [](ContentSet& s) {
                       // Both tables get the number 3, and the message must say "Bak again". That
                       // shows the number was understood as a dish code and that only the repeat
                       // is refused. CodeSix covers a number outside the range.
                       s.dishes["bakery.json"]["dCode"] = 3;
                       s.dishes["chiller.json"]["dCode"] = 3;
                   },
                   {"chiller.json", "six different dish codes", "Bak again", "bakery.json"}},
        BrokenCase{"VariantIdsSkip",
                   [](ContentSet& s) { s.Variant("donut.json", 1)["id"] = 3; },
                   {"donut.json", "/myVarData/1/id", "variant ids 1 to 2 in order", "found 3"}},
        BrokenCase{"ComboNamesMissingIngredient",
                   [](ContentSet& s) {
                       // The table holds ids 1 and 2, so 7 is unknown. It is the second entry,
                       // hence index 1 at the end of the path, while the message counts the
                       // variant by its id, 2.
                       s.Variant("donut.json", 1)["ingCombo"] = {1, 7};
                   },
                   {"donut.json", "/myVarData/1/ingCombo/1", "dish Don, variant 2 \"Variant 2\"",
                    "an ingredient id of the dish (1, 2)", "found 7"}},
        BrokenCase{"ComboRepeatsIngredient",
                   [](ContentSet& s) {
                       // All three ids exist in the table, so just the repeat is wrong. The path
                       // ends in 2, pointing at the second occurrence and not the first.
                       s.Variant("wrap.json", 0)["ingCombo"] = {1, 2, 2};
                   },
                   {"wrap.json", "/myVarData/0/ingCombo/2", "each ingredient once per combo"}},
        BrokenCase{"EmptyCombo",
                   [](ContentSet& s) { s.Variant("coffee.json", 0)["ingCombo"] = json::array(); },
                   {"coffee.json", "/myVarData/0/ingCombo", "1 to 6 ingredient ids", "found 0"}},
        BrokenCase{
            "ComboLongerThanThePreview",
            [](ContentSet& s) { s.Variant("wrap.json", 0)["ingCombo"] = {1, 2, 3, 4, 5, 6, 7}; },
            {"wrap.json", "/myVarData/0/ingCombo", "1 to 6", "found 7"}},
        BrokenCase{"ComboEntryNotANumber",
                   [](ContentSet& s) {
                       // The braces still give an array here: nlohmann makes an object only when
                       // each element is itself a pair that starts with a string. The entry "2"
                       // looks like a number but must be refused for its type.
                       s.Variant("wrap.json", 0)["ingCombo"] = {1, "2"};
                   },
                   {"dishes/wrap.json: at /myVarData/0/ingCombo/1: expected a whole number, found "
                    "the string \"2\""}},
        BrokenCase{"MissingPrice",
                   [](ContentSet& s) { s.dishes["bakery.json"]["myIng"][0].erase("iPrice"); },
                   {"dishes/bakery.json: at /myIng/0: missing field 'iPrice' of IngData"}},
        BrokenCase{"PriceAsText",
                   [](ContentSet& s) { s.dishes["bakery.json"]["myIng"][1]["iPrice"] = "3"; },
                   {"dishes/bakery.json: at /myIng/1/iPrice", "found the string \"3\""}},
        BrokenCase{"NegativePrice",
                   [](ContentSet& s) { s.dishes["bakery.json"]["myIng"][1]["iPrice"] = -3; },
                   {"bakery.json", "/myIng/1/iPrice", "a price of 0 or more", "found -3"}},
        BrokenCase{"DuplicateIngredientId",
                   [](ContentSet& s) { s.dishes["chiller.json"]["myIng"][1]["id"] = 1; },
                   {"chiller.json", "/myIng/1/id", "each ingredient id once", "also at /myIng/0"}},
        BrokenCase{"UnknownIcon",
                   [](ContentSet& s) { s.dishes["wrap.json"]["myIng"][0]["ingRender"] = "taco"; },
                   {"wrap.json", "/myIng/0/ingRender", "an icon name", "found \"taco\""}},
        BrokenCase{"BadIconColour",
                   [](ContentSet& s) { s.Variant("wrap.json", 1)["varImg"] = "wrap:#12"; },
                   {"wrap.json", "/myVarData/1/varImg", "an icon name", "\"wrap:#12\""}},
        BrokenCase{"UnknownDishField",
                   [](ContentSet& s) { s.dishes["pizza.json"]["myIngs"] = json::array(); },
                   {"dishes/pizza.json: at /: unknown field 'myIngs' of DishData"}},
        BrokenCase{"NoVariants",
                   [](ContentSet& s) { s.dishes["pizza.json"]["myVarData"] = json::array(); },
                   {"pizza.json", "/myVarData", "at least one variant"}},
        BrokenCase{"FirstDonutLocked",
                   [](ContentSet& s) { s.Variant("donut.json", 0)["unlockLevel"] = 9; },
                   {"donut.json", "/myVarData/0/unlockLevel", "level 1", "found 9"}},
        BrokenCase{"OtherVariantAtLevelOne",
                   [](ContentSet& s) { s.Variant("wrap.json", 0)["unlockLevel"] = 1; },
                   {"wrap.json", "/myVarData/0/unlockLevel", "level 2 or later", "found 1"}},
        BrokenCase{
            "UnlockLevelsFall",
            [](ContentSet& s) { s.Variant("wrap.json", 1)["unlockLevel"] = 3; },
            {"wrap.json", "/myVarData/1/unlockLevel", "above the previous variant's 3", "found 3"}},
        BrokenCase{"TwoUnlocksOneLevel",
                   [](ContentSet& s) { s.Variant("pizza.json", 0)["unlockLevel"] = 4; },
                   {"pizza.json", "/myVarData/0/unlockLevel", "one variant unlock per level",
                    "level 4 again", "variant 1 of Cof"}},
        BrokenCase{
            "CoffeeWithoutItsCupFirst",
            [](ContentSet& s) {
                // Both ids are known and neither repeats, so the order alone breaks the rule, and
                // the path points at entry 0.
                s.Variant("coffee.json", 0)["ingCombo"] = {2, 1};
            },
            {"coffee.json", "/myVarData/0/ingCombo/0", "the base ingredient 1 first", "found 2"}},
        BrokenCase{
            "PizzaWithoutSauce",
            [](ContentSet& s) { s.Variant("pizza.json", 0)["ingCombo"] = {1}; },
            {"pizza.json", "/myVarData/0/ingCombo", "the sauce 2 second", "no second ingredient"}},
        BrokenCase{
            "BakeryPairOfItems",
            [](ContentSet& s) {
                // Two known, different ids would pass in a wrap. They are refused here because the
                // dish is the bakery, so the path names the combo as a whole and not one entry.
                s.Variant("bakery.json", 0)["ingCombo"] = {1, 2};
            },
            {"bakery.json", "/myVarData/0/ingCombo", "a single item", "found 2 ingredients"}}),
    [](const auto& info) { return std::string(info.param.label); });

// These cases cover whether the sheet is there and has the right shape. Wrong sums are not refused
// by the loader; the shipped sheet's figures are compared in
// BalancingSheetMatchesTheContentAndNeverRunsShort.
INSTANTIATE_TEST_SUITE_P(
    Balance, ContentLoaderRefuses,
    ::testing::Values(BrokenCase{"NoSheet",
                                 [](ContentSet& s) { s.balance = nullptr; },
                                 {"balance.json: cannot be read", "tools/balance.py"}},
                      BrokenCase{"RowWithText",
                                 [](ContentSet& s) { s.balance["lcd"][0]["earnedCoins"] = "5"; },
                                 {"balance.json: at /lcd/0/earnedCoins: expected a whole number"}},
                      BrokenCase{
                          "RowMissingField",
                          [](ContentSet& s) { s.balance["lcd"][0].erase("lId"); },
                          {"balance.json: at /lcd/0: missing field 'lId' of LevelCoinData"}}),
    [](const auto& info) { return std::string(info.param.label); });

// A missing directory must give its own message and not the "expected six dish tables" one. The
// set is written whole first, so levels.json and balance.json are in order and the directory is
// all that is wrong.
TEST(ContentLoaderFixture, MissingDishDirectoryIsNamed) {
    const fs::path dir = TempContentDir("nodishes");
    ContentSet().Write(dir);
    fs::remove_all(dir / "dishes");
    const LoadResult result = LoadFrom(dir);
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.error.find("dishes: cannot read the directory"), std::string::npos)
        << result.error;
    fs::remove_all(dir);
}

// A colour is optional, but once there is a colon it needs # and exactly six hex digits, in either
// case. The refused names each miss one part: #f4a6c has five digits, #f4a6cg has a g, and the
// last has no name before the colon.
TEST(IconNames, NameWithOptionalColour) {
    EXPECT_TRUE(IsIconName("donut"));
    EXPECT_TRUE(IsIconName("icecream:#A5d6a7"));
    EXPECT_FALSE(IsIconName(""));
    EXPECT_FALSE(IsIconName("Donut"));
    EXPECT_FALSE(IsIconName("donut:"));
    EXPECT_FALSE(IsIconName("donut:f4a6c0"));
    EXPECT_FALSE(IsIconName("donut:#f4a6c"));
    EXPECT_FALSE(IsIconName("donut:#f4a6cg"));
    EXPECT_FALSE(IsIconName(":#f4a6c0"));
}

// ---------------------------------------------------------------------------------------
// The shipped content

class ShippedContent : public ::testing::Test {
protected:
    // Loads the shipped files once for the whole group instead of once per test. The tests share
    // this result, so they must leave it unchanged.
    static void SetUpTestSuite() {
        result = std::make_unique<LoadResult>(LoadFrom(CARHOP_CONTENT_DIR));
    }
    static void TearDownTestSuite() { result.reset(); }

    // The EXPECT records a failed load but does not stop, and reading an empty optional is
    // undefined. Each test therefore asserts result->Ok() before its first call. Within this
    // fixture the name hides the engine's Content class.
    const GameContent& Content() {
        EXPECT_TRUE(result->Ok()) << result->error;
        return *result->content;
    }
    // Static because GoogleTest makes a new fixture object for each test. The pointer stays null
    // until SetUpTestSuite has run.
    static inline std::unique_ptr<LoadResult> result;
};

TEST_F(ShippedContent, LoadsCleanly) {
    ASSERT_TRUE(result->Ok()) << result->error;
    EXPECT_TRUE(result->error.empty());
    const GameContent& content = Content();
    EXPECT_GE(content.gameData.allLevels.size(), 40u);
    ASSERT_EQ(content.allDishesData.size(), 6u);
    for (const DishData& dish : content.allDishesData) {
        SCOPED_TRACE(ToString(dish.dCode));
        EXPECT_GE(dish.myVarData.size(), 4u);
        EXPECT_LE(dish.myVarData.size(), 8u);
    }
}

TEST_F(ShippedContent, StartsWithOneDonutAndGrowsToSeveralDishes) {
    ASSERT_TRUE(result->Ok()) << result->error;
    const LevelData& levels = Content().gameData;
    const Level* first = levels.FindLevel(1);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->myOrderMenu.size(), 1u);
    EXPECT_EQ(first->myOrderMenu[0].myCode, DishCode::Don);
    EXPECT_EQ(first->myOrderMenu[0].orderedVariants, (std::vector<VarInfo>{{1, 1}}));
    EXPECT_NE(first->tutId, 0);

    // Level ids run from 1 to the number of levels without gaps, a rule the loader enforces, so
    // the count is also the id of the last level.
    const Level* last = levels.FindLevel(static_cast<int>(levels.allLevels.size()));
    ASSERT_NE(last, nullptr);
    int portions = 0;
    for (const OrderMenu& line : last->myOrderMenu) {
        for (const VarInfo& v : line.orderedVariants) portions += v.amount;
    }
    EXPECT_GE(last->myOrderMenu.size(), 4u);
    // More portions than lines means that at least one dish is wanted more than once: four lines
    // with four portions fail, four lines with five pass.
    EXPECT_GT(portions, static_cast<int>(last->myOrderMenu.size()));
}

TEST_F(ShippedContent, EachVariantIsOrderedAtItsUnlockLevelAndDishesArriveWithATutorial) {
    ASSERT_TRUE(result->Ok()) << result->error;
    const GameContent& content = Content();
    const int levelCount = static_cast<int>(content.gameData.allLevels.size());
    for (const DishData& dish : content.allDishesData) {
        // 0 stands for "not ordered yet", which works because level ids start at 1. The loop
        // condition ends the search after the first level that has the dish.
        int firstOrdered = 0;
        for (int id = 1; id <= levelCount && firstOrdered == 0; ++id) {
            for (const OrderMenu& line : content.gameData.FindLevel(id)->myOrderMenu) {
                if (line.myCode == dish.dCode) firstOrdered = id;
            }
        }
        SCOPED_TRACE(ToString(dish.dCode));
        // The first variant is the earliest one, since the loader wants unlock levels to rise
        // within a dish. So the dish must first be ordered at exactly that level, not merely at or
        // after it.
        EXPECT_EQ(firstOrdered, dish.myVarData.front().unlockLevel);
        EXPECT_NE(content.gameData.FindLevel(firstOrdered)->tutId, 0);

        for (const VData& v : dish.myVarData) {
            // A variant may unlock beyond the last shipped level. There is no level to look in
            // then, so it is passed over.
            if (v.unlockLevel > levelCount) continue;
            bool ordered = false;
            for (const OrderMenu& line : content.gameData.FindLevel(v.unlockLevel)->myOrderMenu) {
                for (const VarInfo& wanted : line.orderedVariants) {
                    // Both the dish and the id must match, because variant ids start at 1 in each
                    // dish: Wap 2 does not count for Don 2.
                    ordered |= line.myCode == dish.dCode && wanted.varID == v.id;
                }
            }
            EXPECT_TRUE(ordered) << v.name << " is not ordered at level " << v.unlockLevel;
        }
    }
}

TEST_F(ShippedContent, BalancingSheetMatchesTheContentAndNeverRunsShort) {
    ASSERT_TRUE(result->Ok()) << result->error;
    const GameContent& content = Content();
    const int levelCount = static_cast<int>(content.gameData.allLevels.size());
    // An ASSERT, because the rows are read below by position, id less one, and a short sheet would
    // be read past its end.
    ASSERT_EQ(content.lcd.size(), static_cast<std::size_t>(levelCount)) << "run tools/balance.py";

    // Totals worked out again from the orders and prices, then compared with each row. They start
    // from the player's initial coins, so TotalEarning includes those as well as the bills.
    int earned = GameProgress::initialCoinsCount;
    int spent = 0;
    for (int id = 1; id <= levelCount; ++id) {
        SCOPED_TRACE(id);
        const LevelCoinData& row = content.lcd[static_cast<std::size_t>(id - 1)];
        const int bill = content.OrderBill(content.gameData.FindLevel(id)->myOrderMenu);
        // Adds up the price of whatever unlocks at this level across all dishes. It stays 0 for a
        // level that unlocks nothing.
        int unlock = 0;
        for (const DishData& dish : content.allDishesData) {
            for (const VData& v : dish.myVarData) {
                if (v.unlockLevel == id) unlock += v.unlockPrice;
            }
        }
        // The unlocks due here are bought when the previous level ends, before this bill.
        EXPECT_GE(earned - spent, unlock) << "level " << id << "'s unlock is unaffordable";
        // Must come after the check above. With 200 earned and 150 spent, an unlock of 60 has to
        // fail even if this level's bill would bring 40, because the bill is paid later.
        earned += bill;
        spent += unlock;
        EXPECT_EQ(row.lId, id);
        EXPECT_EQ(row.earnedCoins, bill) << "stale sheet: run tools/balance.py";
        EXPECT_EQ(row.dishUnlockCoin, unlock) << "stale sheet: run tools/balance.py";
        EXPECT_EQ(row.TotalEarning, earned);
        EXPECT_EQ(row.totalsubAmount, spent);
        EXPECT_EQ(row.remainingCoins, earned - spent);
        EXPECT_GE(row.remainingCoins, 0);
        EXPECT_GT(bill, 0);
    }
}

TEST_F(ShippedContent, FreshDonutStringCoversEveryVariant) {
    ASSERT_TRUE(result->Ok()) << result->error;
    // The prefs live in memory and start empty, so the strings read below are those of a first
    // start and not of a saved game.
    GameSession session(Content(), SoundsData{}, std::make_unique<MemoryPrefs>(), nullptr);
    const std::size_t donuts = Content().allDishesData[0].myVarData.size();
    std::string expected = "1";
    // One flag per donut variant, split by commas, with the first one set: four variants give
    // "1,0,0,0". Adding a donut to the content lengthens the expected text by itself.
    for (std::size_t i = 1; i < donuts; ++i) expected += ",0";
    EXPECT_EQ(GameProgress::GetPurhcaseString(DishCode::Don), expected);
    EXPECT_EQ(GameProgress::GetUnlockedVarIDs(DishCode::Don), std::vector<int>{1});
}

// The content is built by hand and skips the loader, so it can hold a combo that the loader would
// refuse and show what the sum does with it.
TEST(OrderBill, PricesEveryIngredientOfEveryPortion) {
    GameContent content;
    DishData donut;
    donut.dCode = DishCode::Don;
    // Ids and prices in order: 1 costs 10, 2 costs 4, 5 costs 3. Id 5 sits in third place, so a
    // lookup by position instead of by id would give a wrong sum.
    donut.myIng = {{"Base", 1, 10, "donut"}, {"Glaze", 2, 4, "drop"}, {"Sprinkles", 5, 3, "star"}};
    // Plain costs 10 and Fancy 10 + 4 + 3 = 17. Broken names the ingredient 9, which the table
    // does not have, so it costs 10.
    donut.myVarData = {{"Plain", 1, 1, 0, 0, {1}, "donut"},
                       {"Fancy", 2, 2, 0, 0, {1, 2, 5}, "donut"},
                       {"Broken", 3, 3, 0, 0, {1, 9}, "donut"}};
    content.allDishesData.push_back(donut);
    // SetOrder knows no dish tables, so it accepts Wap, which has no table here, and donut 8,
    // which does not exist. Such entries are left for OrderBill to deal with.
    const auto order = LevelData::SetOrder("2-Don-1,3-Don-2,1-Don-3,4-Wap-1,1-Don-8");
    ASSERT_TRUE(order.Ok());
    // 2 x 10 + 3 x 17 + 1 x 10 (unknown ingredient 9 adds nothing); no wrap table; no variant 8.
    EXPECT_EQ(content.OrderBill(*order.value), 20 + 51 + 10);
}

TEST(LevelCoinDataTest, SetRemainCoinsSubtractsAndLogs) {
    LevelCoinData row;
    row.lId = 7;
    row.TotalEarning = 500;
    row.totalsubAmount = 120;
    // The capture has to exist before the call, or the line would be logged without being
    // recorded.
    LogCapture log;
    row.SetRemainCoins();
    // 500 earned less 120 spent leaves 380. The same figure must appear in the log text, together
    // with the level id from lId.
    EXPECT_EQ(row.remainingCoins, 380);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Remaining Coins are: 380 in level 7");
    // The message reports an ordinary result, yet it is logged at Error level, and this check
    // holds it there.
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
}

}  // namespace
