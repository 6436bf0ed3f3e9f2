// Order strings, dish lines and the dish and counter names they carry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/core/DishCode.h"
#include "game/core/LevelData.h"
#include "game/core/OrderMenu.h"

namespace {

// One dish line as SetOrder should return it. The variants are compared as a list, so their order
// matters as well as their values.
struct ExpectedLine {
    DishCode code;
    std::string elementName;
    std::vector<VarInfo> variants;  // {varID, amount}
};

// An order entry puts the amount first and the variant last, while VarInfo holds them the other
// way round: "1-Piz-2" is one portion of variant 2 and is expected as {2, 1}.
struct ParseCase {
    const char* label;
    const char* order;
    std::vector<ExpectedLine> lines;
    // Defaults to false, so only a case that expects the log message has to mention it.
    bool logsMissingDish = false;
};

class SetOrderParses : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SetOrderParses, IntoDishLinesInFirstOccurrenceOrder) {
    const ParseCase& c = GetParam();
    // The capture must exist before SetOrder runs, or a message logged while parsing would be
    // missed.
    LogCapture log;
    const Result<std::vector<OrderMenu>> result = LevelData::SetOrder(c.order);
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_TRUE(result.error.empty());
    const std::vector<OrderMenu>& lines = *result.value;
    // This is an ASSERT because the loop indexes both lists with the same i, and a shorter
    // expected list would be read past its end.
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].myCode, c.lines[i].code);
        EXPECT_EQ(lines[i].elementName, c.lines[i].elementName);
        EXPECT_EQ(lines[i].orderedVariants, c.lines[i].variants);
    }
    // Comparing with the flag checks both directions: a missing message fails, and so does one
    // that was not expected.
    EXPECT_EQ(log.Contains("No Dish code is recived here!"), c.logsMissingDish);
}

// In DonutThenWrap the third entry, "3-Don-2", joins the Don line opened by the first entry, so
// Don carries {1, 1} and {2, 3} and still comes before Wap. A dish field may also be a number: 5
// reads as Piz, while 9 is kept as it is, has no counter and causes the log message. A word that
// names no dish falls back to Don.
INSTANTIATE_TEST_SUITE_P(
    Orders, SetOrderParses,
    ::testing::Values(
        ParseCase{"OnePizza", "1-Piz-2", {{DishCode::Piz, "PizzaCounter", {{2, 1}}}}},
        ParseCase{"DonutThenWrap",
                  "1-Don-1,1-Wap-1,3-Don-2",
                  {{DishCode::Don, "DonutCounter", {{1, 1}, {2, 3}}},
                   {DishCode::Wap, "WrapCounter", {{1, 1}}}}},
        // A repeated variant stays two entries; amounts are not added up.
        ParseCase{"RepeatedVariantKeptApart",
                  "1-Don-1,2-Don-1",
                  {{DishCode::Don, "DonutCounter", {{1, 1}, {1, 2}}}}},
        ParseCase{
            "UnknownDishReadsAsDonut", "1-Xyz-1", {{DishCode::Don, "DonutCounter", {{1, 1}}}}},
        ParseCase{
            "DishNamesAreCaseSensitive", "2-wap-3", {{DishCode::Don, "DonutCounter", {{3, 2}}}}},
        ParseCase{"NumericDishCode", "1-5-2", {{DishCode::Piz, "PizzaCounter", {{2, 1}}}}},
        ParseCase{"NumericCodeWithoutDish",
                  "1-9-1",
                  {{static_cast<DishCode>(9), "None", {{1, 1}}}},
                  true},
        ParseCase{"FieldsAfterTheThirdIgnored",
                  "2-Cof-3-extra-7",
                  {{DishCode::Cof, "CoffeeCounter", {{3, 2}}}}},
        ParseCase{"SeparatedOccurrencesMergeAtTheFirst",
                  "1-Wap-1,1-Cof-2,4-Wap-3,1-Chl-1",
                  {{DishCode::Wap, "WrapCounter", {{1, 1}, {3, 4}}},
                   {DishCode::Cof, "CoffeeCounter", {{2, 1}}},
                   {DishCode::Chl, "Chiller", {{1, 1}}}}},
        // Content rules (amount 1 to 11, existing variants) are the loader's, not SetOrder's.
        ParseCase{"ZeroesStillParse", "0-Bak-0", {{DishCode::Bak, "BakeryCounter", {{0, 0}}}}},
        ParseCase{"AllSixCounters",
                  "1-Don-1,1-Wap-1,1-Cof-1,1-Bak-1,1-Chl-1,1-Piz-1",
                  {{DishCode::Don, "DonutCounter", {{1, 1}}},
                   {DishCode::Wap, "WrapCounter", {{1, 1}}},
                   {DishCode::Cof, "CoffeeCounter", {{1, 1}}},
                   {DishCode::Bak, "BakeryCounter", {{1, 1}}},
                   {DishCode::Chl, "Chiller", {{1, 1}}},
                   {DishCode::Piz, "PizzaCounter", {{1, 1}}}}}),
    [](const auto& info) { return std::string(info.param.label); });

struct FailCase {
    const char* label;
    const char* order;
    // Matched as a substring, so the rest of the message can be reworded without touching the
    // cases.
    const char* mentions;  // the offending entry or field, quoted in the message
};

class SetOrderRefuses : public ::testing::TestWithParam<FailCase> {};

// One bad entry refuses the whole order. In BadEntryAfterGoodOnes the first two entries are valid,
// yet no value may be returned, so a caller cannot pick up a shortened order by mistake.
TEST_P(SetOrderRefuses, WithAMessageAndNoPartialResult) {
    const FailCase& c = GetParam();
    const Result<std::vector<OrderMenu>> result = LevelData::SetOrder(c.order);
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(result.value.has_value());
    EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
}

// Messages count entries from 1, so a trailing comma after one good entry is reported as entry 2.
// Numbers must fill their field completely, which is why a leading space or a decimal point is
// refused. 99999999999 consists only of digits but does not fit a 32-bit int, whose largest value
// is 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Orders, SetOrderRefuses,
    ::testing::Values(FailCase{"EmptyString", "", "has 1 field"},
                      FailCase{"TrailingComma", "1-Don-1,", "entry 2 \"\""},
                      FailCase{"LeadingComma", ",1-Don-1", "entry 1 \"\""},
                      FailCase{"EmptyMiddleEntry", "1-Don-1,,1-Cof-1", "entry 2"},
                      FailCase{"TwoFields", "1-Don", "\"1-Don\" has 2 fields"},
                      FailCase{"OneField", "3", "\"3\" has 1 field"},
                      FailCase{"BadEntryAfterGoodOnes", "1-Don-1,1-Cof-2,1-Wap", "entry 3"},
                      FailCase{"NonNumericAmount", "x-Don-1", "amount, found \"x\""},
                      FailCase{"NonNumericVariant", "1-Don-b", "variant id, found \"b\""},
                      FailCase{"DecimalFraction", "1.5-Don-1", "\"1.5\""},
                      FailCase{"SpaceBeforeAmount", " 1-Don-1", "\" 1\""},
                      // "-" separates fields, so a minus sign leaves an empty field behind.
                      FailCase{"NegativeAmount", "-1-Don-1", "amount, found \"\""},
                      FailCase{"NegativeVariant", "1-Don--1", "variant id, found \"\""},
                      FailCase{"AmountOverflow", "99999999999-Don-1", "\"99999999999\""}),
    [](const auto& info) { return std::string(info.param.label); });

// The one reading keeps each entry beside the lines, so the content checks need no second
// pass over the text to tell a typo from a dish.
TEST(ParseOrder, KeepsEachEntryAndWhetherItsDishWasNamed) {
    // Three entries become two lines. Xyz names no dish and falls back to Don, so it shares a line
    // with "3-Don-4", while "1-5-2" gets a line of its own for Piz.
    const Result<ParsedOrder> r = LevelData::ParseOrder("2-Xyz-1,1-5-2,3-Don-4");
    ASSERT_TRUE(r.Ok()) << r.error;
    ASSERT_EQ(r.value->entries.size(), 3u);
    EXPECT_EQ(r.value->entries[0].dishField, "Xyz");
    // The code alone cannot reveal the fallback, because dishCode is Don here just as for a real
    // Don entry. Only dishNamed tells them apart.
    EXPECT_FALSE(r.value->entries[0].dishNamed);
    EXPECT_EQ(r.value->entries[0].dishCode, DishCode::Don);
    // A number that matches a dish counts as naming it.
    EXPECT_TRUE(r.value->entries[1].dishNamed);
    EXPECT_EQ(r.value->entries[1].dishCode, DishCode::Piz);
    EXPECT_EQ(r.value->entries[2].orderString, "3-Don-4");
    // The extra parentheses are needed because the preprocessor does not group by braces and would
    // split the macro argument at the comma.
    EXPECT_EQ(r.value->entries[2].vInfo, (VarInfo{4, 3}));
    // The lines are what SetOrder hands the game.
    ASSERT_EQ(r.value->lines.size(), 2u);
    // The first pair comes from the Xyz entry, amount 2 of variant 1, and the second from the
    // entry that named Don.
    EXPECT_EQ(r.value->lines[0].orderedVariants, (std::vector<VarInfo>{{1, 2}, {4, 3}}));
    EXPECT_EQ(r.value->lines[1].myCode, DishCode::Piz);
}

TEST(OrderMachine, IsTheDishCodePlusOneOrNoneWithALog) {
    struct Case {
        int code;
        MachineName expected;
        bool logs;
    };
    // 0 and 5 are the lowest and highest codes that have a counter, and 6 and -1 lie just outside
    // them, so an off-by-one in the range check shows up on either side.
    const Case cases[] = {
        {0, MachineName::DonutCounter, false}, {3, MachineName::BakeryCounter, false},
        {4, MachineName::Chiller, false},      {5, MachineName::PizzaCounter, false},
        {6, MachineName::None, true},          {-1, MachineName::None, true},
        {1000, MachineName::None, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A new capture for each case keeps the count below from including messages of earlier
        // cases.
        LogCapture log;
        OrderMenu line;
        line.myCode = static_cast<DishCode>(c.code);
        EXPECT_EQ(line.OrderMachine(), c.expected);
        // Counts the messages instead of only looking for one, so logging twice for a single call
        // also fails.
        EXPECT_EQ(log.Count("No Dish code is recived here!"), c.logs ? 1 : 0);
        if (c.logs) {
            EXPECT_EQ(log.Lines().front().level, LogLevel::Error);
        }
    }
}

TEST(DishNames, RoundTripAndNamelessValuesShowTheirNumber) {
    for (DishCode code : kAllDishCodes) {
        EXPECT_EQ(ParseDishCode(ToString(code)), code);
        // Relies on both enums listing dishes and counters in the same order, with counters one
        // higher: Bak is 3 and BakeryCounter is 4. Inserting a value into one enum alone breaks
        // this pairing.
        const MachineName counter = static_cast<MachineName>(static_cast<int>(code) + 1);
        EXPECT_EQ(ParseMachineName(ToString(counter)), counter);
    }
    EXPECT_EQ(ToString(DishCode::Chl), "Chl");
    EXPECT_EQ(ToString(MachineName::Chiller), "Chiller");
    EXPECT_EQ(ToString(MachineName::None), "None");
    EXPECT_EQ(ToString(static_cast<DishCode>(7)), "7");
    EXPECT_EQ(ToString(static_cast<MachineName>(-2)), "-2");
    // Names must match exactly, in case and without extra spaces. A number is refused here
    // although an order string may use one, so accepting numeric codes is the order parser's work
    // and not ParseDishCode's.
    EXPECT_FALSE(ParseDishCode("don").has_value());
    EXPECT_FALSE(ParseDishCode("Don ").has_value());
    EXPECT_FALSE(ParseDishCode("0").has_value());
    // The beginning of a counter name is not enough; the full DonutCounter is required.
    EXPECT_FALSE(ParseMachineName("Donut").has_value());
}

}  // namespace
