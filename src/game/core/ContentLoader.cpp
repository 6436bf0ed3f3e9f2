/*
 * Turns the authored dish tables, level list and balance sheet into one GameContent, or into a
 * single message about the first rule that is broken. Load drives the work in a fixed order:
 * LoadDishes reads and checks the tables one by one and then against each other, and CheckLevels
 * tests the orders against those finished tables. The checks share a LoadContext whose nested
 * scopes build the path shown in a message, and a broken rule ends in Fail, which does not return.
 * Load turns both reported and thrown errors into a LoadResult, so content is handed out only when
 * the whole sequence has passed.
 */
#include "game/core/ContentLoader.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "engine/content/FieldsImpl.h"
#include "game/core/Picture.h"

namespace {

// Keeps a long authored value from swamping a message: 60 chars are quoted whole, while 61 are cut
// to the first 60 plus "...".
std::string Quote(std::string_view text) {
    constexpr std::size_t kMax = 60;
    if (text.size() > kMax) return fmt::format("\"{}...\"", text.substr(0, kMax));
    return fmt::format("\"{}\"", text);
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    // The separator goes before each part but the first, so one part comes back bare and an empty
    // list gives an empty text.
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i > 0 ? std::string(sep) : "") + parts[i];
    return out;
}

// "file: at /path: <where>: expected <expected>, found <found>"
[[noreturn]] void Fail(const LoadContext& ctx, std::string_view where, std::string_view expected,
                       std::string_view found) {
    // An empty where leaves out the prefix with its colon, for callers whose path already tells
    // enough.
    std::string msg = where.empty() ? "" : fmt::format("{}: ", where);
    msg += fmt::format("expected {}, found {}", expected, found);
    // Fail is [[noreturn]], so this call must not come back. The checks rely on that: after a Fail
    // they use the value just tested with no further guard, such as the dish pointer in
    // CheckOrder.
    ctx.FailMessage(msg);
}

std::string AllowedIcons() {
    std::vector<std::string> names(std::begin(kIconNames), std::end(kIconNames));
    return fmt::format("an icon name ({}), optionally with \":#rrggbb\"", Join(names, ", "));
}

void CheckIcon(LoadContext& ctx, const char* field, const std::string& picture) {
    if (IsIconName(picture)) return;
    // Opened only once the picture has failed, so that the path ends in the field. It needs a
    // name: an unnamed Scope would be destroyed before Fail reads the path.
    LoadContext::Scope s(ctx, field);
    Fail(ctx, "", AllowedIcons(), Quote(picture));
}

std::string VariantLabel(const DishData& dish, const VData& v) {
    return fmt::format("dish {}, variant {} {}", ToString(dish.dCode), v.id, Quote(v.name));
}

// ---------------------------------------------------------------------------------------
// Dish tables

void CheckAssembly(LoadContext& ctx, const DishData& dish, const VData& v) {
    // Precondition: combo is not empty, since combo[0] is read without a size test. CheckVariants
    // makes sure of this before it calls here.
    const std::string where = VariantLabel(dish, v);
    const auto& combo = v.ingCombo;
    switch (dish.dCode) {
        case DishCode::Don:
        case DishCode::Wap:
        case DishCode::Cof:
        case DishCode::Piz:
            if (combo[0] != 1) {
                // Lives only inside this if, so the message points at entry 0, while the sauce
                // message below stays at the combo as a whole.
                LoadContext::Scope s(ctx, "0");
                Fail(ctx, where, "the base ingredient 1 first (the counter's base tap ticks id 1)",
                     std::to_string(combo[0]));
            }
            // The size test must come first, as combo[1] does not exist in a combo of one. For a
            // pizza 1, 2, 5 passes, 1, 5 fails with "5", and 1 alone fails with "no second
            // ingredient".
            if (dish.dCode == DishCode::Piz && (combo.size() < 2 || combo[1] != 2)) {
                Fail(ctx, where, "the sauce 2 second (the pizza sauce tap ticks id 2)",
                     combo.size() < 2 ? "no second ingredient" : std::to_string(combo[1]));
            }
            break;
        case DishCode::Bak:
        case DishCode::Chl:
            if (combo.size() != 1) {
                Fail(ctx, where, "a single item (the counter serves one tapped item per portion)",
                     fmt::format("{} ingredients", combo.size()));
            }
            break;
    }
}

// Has to run before CheckVariants, which looks up combo entries among these ingredients and takes
// their ids to be unique.
void CheckIngredients(const DishData& dish, LoadContext& ctx) {
    const std::string where = "dish " + ToString(dish.dCode);
    LoadContext::Scope list(ctx, "myIng");
    if (dish.myIng.empty()) Fail(ctx, where, "at least one ingredient", "none");
    // Keeps the index as well as the id, so that a repeated id can be reported with the place of
    // its first use.
    std::map<int, std::size_t> seen;  // id -> index
    for (std::size_t i = 0; i < dish.myIng.size(); ++i) {
        const IngData& ing = dish.myIng[i];
        LoadContext::Scope at(ctx, std::to_string(i));
        if (ing.name.empty()) {
            LoadContext::Scope s(ctx, "name");
            Fail(ctx, where, "a name", "\"\"");
        }
        if (ing.id < 1) {
            LoadContext::Scope s(ctx, "id");
            Fail(ctx, where, "an ingredient id of 1 or more", std::to_string(ing.id));
        }
        if (const auto other = seen.find(ing.id); other != seen.end()) {
            LoadContext::Scope s(ctx, "id");
            Fail(ctx, where, "each ingredient id once",
                 fmt::format("{} again (also at /myIng/{})", ing.id, other->second));
        }
        if (ing.iPrice < 0) {
            LoadContext::Scope s(ctx, "iPrice");
            Fail(ctx, where, "a price of 0 or more", std::to_string(ing.iPrice));
        }
        CheckIcon(ctx, "ingRender", ing.ingRender);
        // Reached only by an entry that passed, so the id is new here and emplace does insert it.
        seen.emplace(ing.id, i);
    }
}

// Checks one table on its own; clashes of unlock levels between dishes are left to LoadDishes.
// Within an entry the order matters: the combo's size and ids are settled before CheckAssembly
// indexes into it.
void CheckVariants(const DishData& dish, LoadContext& ctx) {
    LoadContext::Scope list(ctx, "myVarData");
    if (dish.myVarData.empty())
        Fail(ctx, "dish " + ToString(dish.dCode), "at least one variant", "none");
    const bool donut = dish.dCode == DishCode::Don;
    for (std::size_t i = 0; i < dish.myVarData.size(); ++i) {
        const VData& v = dish.myVarData[i];
        LoadContext::Scope at(ctx, std::to_string(i));
        const std::string where = VariantLabel(dish, v);
        if (v.name.empty()) {
            LoadContext::Scope s(ctx, "name");
            Fail(ctx, "dish " + ToString(dish.dCode), "a name", "\"\"");
        }
        // Ids follow the position: index 0 must hold id 1, index 1 id 2. This keeps the rule that
        // element k has id k + 1, so swapping two entries in the table without renumbering them
        // fails.
        const int wantedId = static_cast<int>(i) + 1;
        if (v.id != wantedId) {
            LoadContext::Scope s(ctx, "id");
            Fail(ctx, where,
                 fmt::format("variant ids 1 to {} in order, so id {} here", dish.myVarData.size(),
                             wantedId),
                 std::to_string(v.id));
        }
        {
            // The enclosing braces end this scope before the price check; otherwise a price
            // message would carry unlockLevel in its path.
            LoadContext::Scope s(ctx, "unlockLevel");
            if (donut && v.id == 1 && v.unlockLevel != 1)
                Fail(ctx, where, "level 1 (the first donut is unlocked on a fresh install)",
                     std::to_string(v.unlockLevel));
            // With the rule above this leaves exactly one variant open at level 1, the donut with
            // id 1. The first variant of another dish needs level 2 or later.
            if (!(donut && v.id == 1) && v.unlockLevel < 2)
                Fail(ctx, where,
                     "level 2 or later (the variant starts locked and is bought at the end of "
                     "the level before)",
                     std::to_string(v.unlockLevel));
            // Strictly rising, so equal levels fail too: 2, 5, 5 is refused at index 2. The i > 0
            // test guards the look back at the previous entry.
            if (i > 0 && v.unlockLevel <= dish.myVarData[i - 1].unlockLevel)
                Fail(ctx, where,
                     fmt::format("an unlock level above the previous variant's {}",
                                 dish.myVarData[i - 1].unlockLevel),
                     std::to_string(v.unlockLevel));
        }
        if (v.unlockPrice < 0) {
            LoadContext::Scope s(ctx, "unlockPrice");
            Fail(ctx, where, "a price of 0 or more", std::to_string(v.unlockPrice));
        }
        CheckIcon(ctx, "varImg", v.varImg);

        // Stays open to the end of the loop body, so that errors from CheckAssembly are also
        // placed under ingCombo.
        LoadContext::Scope combo(ctx, "ingCombo");
        if (v.ingCombo.empty() ||
            v.ingCombo.size() > static_cast<std::size_t>(ContentLoader::kMaxComboLength)) {
            Fail(ctx, where, fmt::format("1 to {} ingredient ids", ContentLoader::kMaxComboLength),
                 std::to_string(v.ingCombo.size()));
        }
        for (std::size_t k = 0; k < v.ingCombo.size(); ++k) {
            const int ingId = v.ingCombo[k];
            LoadContext::Scope e(ctx, std::to_string(k));
            if (!dish.FindIngredient(ingId)) {
                std::vector<std::string> ids;
                for (const IngData& ing : dish.myIng) ids.push_back(std::to_string(ing.id));
                Fail(ctx, where, fmt::format("an ingredient id of the dish ({})", Join(ids, ", ")),
                     std::to_string(ingId));
            }
            // Searches only the entries in front of k. For 1, 2, 1 the entry at k = 2 is looked
            // for in 1, 2 and found, so it fails; at k = 0 the range is empty and find returns its
            // end, which passes.
            if (std::find(v.ingCombo.begin(), v.ingCombo.begin() + static_cast<long>(k), ingId) !=
                v.ingCombo.begin() + static_cast<long>(k)) {
                Fail(ctx, where,
                     "each ingredient once per combo (a second tick of it never counts)",
                     fmt::format("{} again", ingId));
            }
        }
        CheckAssembly(ctx, dish, v);
    }
}

// Pairs a table with its content path, because the rules across tables run when the context of the
// single read is gone and still have to name the source.
struct LoadedDish {
    DishData data;
    std::string file;
};

// A rule across tables, raised at a path of `file`.
[[noreturn]] void FailIn(const std::string& file, const std::vector<std::string>& path,
                         std::string_view where, std::string_view expected,
                         std::string_view found) {
    // No read is under way at this point, so a context is built by hand with the file and path the
    // message should show.
    LoadContext ctx;
    ctx.file = file;
    ctx.path = path;
    Fail(ctx, where, expected, found);
}

// Failure leaves in two ways: a table that ReadFile rejects fills *error and gives an empty list,
// while a bad directory or a clash between tables is thrown. The caller has to handle both.
std::vector<LoadedDish> LoadDishes(std::string* error) {
    const std::string dirLabel = ContentLoader::kDishesDir;
    const std::filesystem::path dir = Content::PathOf(dirLabel);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        throw ContentError(dirLabel +
                           ": cannot read the directory; expected the six dish "
                           "tables here (looked in " +
                           dir.string() + ")");
    std::vector<std::string> names;
    // With ec passed in, a directory that cannot be opened gives an empty listing instead of a
    // throw, and the count test below then reports it as 0 tables.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back(entry.path().filename().string());
    // Directory order is unspecified. Sorting makes the same content fail on the same table with
    // the same message on each machine.
    std::sort(names.begin(), names.end());
    if (names.size() != static_cast<std::size_t>(kDishCount))
        throw ContentError(fmt::format(
            "{}: expected six dish tables (one per dish code), found {}{}", dirLabel, names.size(),
            names.empty() ? "" : fmt::format(" ({})", Join(names, ", "))));

    std::vector<LoadedDish> dishes;
    for (const std::string& name : names) {
        LoadedDish dish;
        dish.file = dirLabel + "/" + name;
        if (!fieldio::ReadFile(dish.file, dish.data, error, [](DishData& d, LoadContext& ctx) {
                CheckIngredients(d, ctx);
                CheckVariants(d, ctx);
            }))
            return {};
        // Runs before the push_back, so a table is never compared with itself. Six tables with no
        // code twice is what lets the list stand for the six dishes.
        for (const LoadedDish& other : dishes)
            if (other.data.dCode == dish.data.dCode)
                FailIn(dish.file, {"dCode"}, "", "six different dish codes, one per table",
                       fmt::format("{} again (also in {})", ToString(dish.data.dCode), other.file));
        dishes.push_back(std::move(dish));
    }
    // Moves from file name order to code order, which GameContent relies on when it treats the
    // index of a table as its dish code.
    std::sort(dishes.begin(), dishes.end(),
              [](const LoadedDish& a, const LoadedDish& b) { return a.data.dCode < b.data.dCode; });

    // One unlock per level across every dish: the level-complete popup insists on a single
    // purchase, so a second variant due at the same level would be ordered while locked.
    std::map<int, std::string> unlockAt;
    for (const LoadedDish& dish : dishes) {
        for (std::size_t i = 0; i < dish.data.myVarData.size(); ++i) {
            const VData& v = dish.data.myVarData[i];
            // Levels already rise within a dish, so a clash here is between two dishes. If a Don
            // and a Wap variant both unlock at level 4, Don is visited first and the message
            // points at the Wap entry, naming the Don one as the other.
            if (const auto seen = unlockAt.find(v.unlockLevel); seen != unlockAt.end())
                FailIn(dish.file, {"myVarData", std::to_string(i), "unlockLevel"},
                       VariantLabel(dish.data, v), "one variant unlock per level across all dishes",
                       fmt::format("level {} again (also {})", v.unlockLevel, seen->second));
            unlockAt.emplace(v.unlockLevel, fmt::format("variant {} of {} in {}", v.id,
                                                        ToString(dish.data.dCode), dish.file));
        }
    }
    return dishes;
}

// ---------------------------------------------------------------------------------------
// Levels

void CheckOrder(Level& level, const std::vector<DishData>& dishes, LoadContext& ctx) {
    // Besides checking, this fills the level: the parsed lines become its myOrderMenu, which is
    // why level is not const.
    LoadContext::Scope s(ctx, "OrderString");
    const std::string where = fmt::format("level {}", level.levelID);
    Result<ParsedOrder> order = LevelData::ParseOrder(level.OrderString);
    if (!order)
        Fail(ctx, where, "an order string of amount-dish-variant entries",
             fmt::format("{} ({})", Quote(level.OrderString), order.error));
    for (std::size_t e = 0; e < order.value->entries.size(); ++e) {
        const OrderList& entry = order.value->entries[e];
        // The order notation reads an unknown dish name as Don; in authored content it is a
        // typo.
        if (!entry.dishNamed)
            Fail(ctx, fmt::format("{}, entry {} {}", where, e + 1, Quote(entry.orderString)),
                 "a dish name (Don, Wap, Cof, Bak, Chl, Piz) or code 0 to 5",
                 Quote(entry.dishField));
    }
    for (const OrderMenu& line : order.value->lines) {
        // A DishCode can hold a number outside its names, so the range is tested before the table
        // lookup: 5 passes, 6 fails.
        if (!IsValidDishCode(line.myCode))
            Fail(ctx, where, "a dish code from 0 to 5",
                 std::to_string(static_cast<int>(line.myCode)));
        const std::string lineWhere = fmt::format("{}, dish {}", where, ToString(line.myCode));
        const DishData* dish = nullptr;
        for (const DishData& d : dishes)
            if (d.dCode == line.myCode) dish = &d;
        if (!dish) Fail(ctx, lineWhere, "a dish with a table", "no table");
        std::set<int> seen;
        for (const VarInfo& wanted : line.orderedVariants) {
            const VData* variant = dish->FindVariant(wanted.varID);
            if (!variant)
                Fail(ctx, lineWhere,
                     fmt::format("a variant id of {} (1 to {})", ToString(line.myCode),
                                 dish->myVarData.size()),
                     std::to_string(wanted.varID));
            // insert reports false in second when the id is already there. The set starts afresh
            // for each line, so variant 2 of Don and variant 2 of Wap may share an order.
            if (!seen.insert(wanted.varID).second)
                Fail(ctx, lineWhere,
                     "each variant once per dish line (the order screen makes one card per "
                     "variant)",
                     fmt::format("variant {} again", wanted.varID));
            if (wanted.amount < 1 || wanted.amount > kMaxAmount)
                Fail(ctx, lineWhere, fmt::format("an amount from 1 to {}", kMaxAmount),
                     fmt::format("{} for variant {}", wanted.amount, wanted.varID));
            // The unlock level itself is allowed: a variant with unlockLevel 4 may be ordered in
            // level 4, but not in level 3.
            if (variant->unlockLevel > level.levelID)
                Fail(ctx, lineWhere,
                     fmt::format("only variants unlocked by level {}", level.levelID),
                     fmt::format("variant {} {}, which unlocks at level {}", variant->id,
                                 Quote(variant->name), variant->unlockLevel));
        }
    }
    // Comes last because it empties the parsed lines, which the loop above still reads.
    level.myOrderMenu = std::move(order.value->lines);
}

void CheckLevels(LevelData& data, const std::vector<DishData>& dishes, LoadContext& ctx) {
    LoadContext::Scope list(ctx, "levels");
    if (data.allLevels.empty()) Fail(ctx, "", "at least one level", "none");
    // Ids 1 to N, each once: the saved highest level is clamped to N and looked up by id.
    const int count = static_cast<int>(data.allLevels.size());
    std::map<int, std::size_t> seen;  // id -> index
    for (std::size_t i = 0; i < data.allLevels.size(); ++i) {
        const Level& level = data.allLevels[i];
        LoadContext::Scope at(ctx, std::to_string(i));
        if (level.tutId < 0) {
            LoadContext::Scope s(ctx, "tutId");
            Fail(ctx, fmt::format("level {}", level.levelID), "a tutorial id of 0 (none) or more",
                 std::to_string(level.tutId));
        }
        LoadContext::Scope s(ctx, "levelID");
        // N entries, each in 1 to N and none repeated, must cover the range without gaps. Three
        // levels with ids 2, 3, 1 pass, so file order is free; 1, 2, 4 fails at the 4.
        if (level.levelID < 1 || level.levelID > count)
            Fail(ctx, "", fmt::format("a level id from 1 to {} (ids 1 to N, each once)", count),
                 std::to_string(level.levelID));
        if (const auto other = seen.find(level.levelID); other != seen.end())
            Fail(ctx, "", "each level id once",
                 fmt::format("{} again (also at /levels/{})", level.levelID, other->second));
        seen.emplace(level.levelID, i);
    }
    // A second pass, so that orders are judged only once the ids are known to be good; CheckOrder
    // compares unlock levels with levelID.
    for (std::size_t i = 0; i < data.allLevels.size(); ++i) {
        LoadContext::Scope at(ctx, std::to_string(i));
        CheckOrder(data.allLevels[i], dishes, ctx);
    }
}

// balance.json
struct BalanceSheet {
    std::vector<LevelCoinData> lcd;
    static void Describe(Fields<BalanceSheet>& f) { f.Field("lcd", &BalanceSheet::lcd, Required); }
};

}  // namespace

// Dishes must be complete before the levels are read, since the level checks look into them. The
// content is built in a local, so a failure midway hands out nothing partial.
LoadResult ContentLoader::Load() {
    std::string error;
    try {
        GameContent content;
        std::vector<LoadedDish> dishes = LoadDishes(&error);
        // LoadDishes returns an empty list on a read error, so the text in error is what tells
        // failure here.
        if (!error.empty()) return LoadResult{std::nullopt, error};
        for (LoadedDish& dish : dishes) {
            dish.data.file = dish.file;
            content.allDishesData.push_back(std::move(dish.data));
        }

        if (!fieldio::ReadFile(kLevelsFile, content.gameData, &error,
                               [&](LevelData& levels, LoadContext& ctx) {
                                   // Captured by reference: the tables must already have been
                                   // moved into content, or each order would fail for want of a
                                   // table.
                                   CheckLevels(levels, content.allDishesData, ctx);
                               }))
            return LoadResult{std::nullopt, error};

        BalanceSheet sheet;
        // Nothing beyond the read itself is checked, as the sheet is not used in play; a failed
        // read still fails the whole load.
        if (!fieldio::ReadFile(kBalanceFile, sheet, &error, [](BalanceSheet&, LoadContext&) {}))
            return LoadResult{std::nullopt, error + " (tools/balance.py writes this sheet)"};
        content.lcd = std::move(sheet.lcd);
        return LoadResult{std::move(content), {}};
    } catch (const ContentError& e) {
        // Handled ahead of the general case so that the message goes out as written, without the
        // "cannot load the content" prefix.
        return LoadResult{std::nullopt, e.what()};
    } catch (const std::exception& e) {
        // Anything the checks above did not foresee still becomes a message, not a crash.
        return LoadResult{std::nullopt, fmt::format("{}: cannot load the content: {}",
                                                    Content::Root(), e.what())};
    }
}
