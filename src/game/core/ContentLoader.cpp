#include "game/core/ContentLoader.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

using nlohmann::json;

namespace {

// Thrown only inside this file and turned into LoadResult::error by Load.
struct ContentError {
    std::string message;
};

std::string Quote(std::string_view text) {
    constexpr std::size_t kMax = 60;
    if (text.size() > kMax) return fmt::format("\"{}...\"", text.substr(0, kMax));
    return fmt::format("\"{}\"", text);
}

std::string Describe(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case json::value_t::string:
            return Quote(value.get_ref<const std::string&>());
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return value.dump();
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return fmt::format("an array of {}", value.size());
        default:
            return "an unreadable value";
    }
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += sep;
        out += parts[i];
    }
    return out;
}

std::string DishLabel(DishCode code) {
    return ToString(code);
}

// One JSON file being read; every failure it raises names the file.
class Doc {
public:
    explicit Doc(std::string fileLabel) : file(std::move(fileLabel)) {}

    const std::string& File() const { return file; }

    [[noreturn]] void Fail(const std::string& path, std::string_view context,
                           std::string_view expected, std::string_view found) const {
        std::string msg = fmt::format("{}: {}: ", file, path);
        if (!context.empty()) msg += fmt::format("{}: ", context);
        msg += fmt::format("expected {}, found {}", expected, found);
        throw ContentError{std::move(msg)};
    }

    json Parse(const std::filesystem::path& path, std::string_view what) const {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            throw ContentError{
                fmt::format("{}: cannot read the file; expected {} here", file, what)};
        }
        std::stringstream text;
        text << in.rdbuf();
        try {
            return json::parse(text.str());
        } catch (const json::parse_error& e) {
            Fail("$", "", "valid JSON", fmt::format("a syntax error ({})", e.what()));
        }
    }

    void Object(const json& node, const std::string& path, std::string_view what) const {
        if (!node.is_object()) Fail(path, "", what, Describe(node));
    }

    // Unknown fields are refused so that a misspelt optional field is not silently dropped.
    void OnlyKeys(const json& node, const std::string& path,
                  std::initializer_list<std::string_view> allowed) const {
        for (const auto& [key, value] : node.items()) {
            if (!key.empty() && key[0] == '_') continue;
            if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
            std::vector<std::string> names;
            for (std::string_view a : allowed) names.emplace_back(a);
            Fail(path, "", fmt::format("only the fields {}", Join(names, ", ")),
                 fmt::format("the unknown field {}", Quote(key)));
        }
    }

    const json& Field(const json& node, const std::string& path, const char* key,
                      std::string_view what) const {
        const auto it = node.find(key);
        if (it == node.end()) {
            Fail(Sub(path, key), "", what, "nothing (the field is missing)");
        }
        return *it;
    }

    int Int(const json& node, const std::string& path, const char* key) const {
        return AsInt(Field(node, path, key, "an integer"), Sub(path, key));
    }

    int OptInt(const json& node, const std::string& path, const char* key, int fallback) const {
        const auto it = node.find(key);
        return it == node.end() ? fallback : AsInt(*it, Sub(path, key));
    }

    int AsInt(const json& value, const std::string& path) const {
        if (!value.is_number_integer()) Fail(path, "", "an integer", Describe(value));
        if (value.is_number_unsigned()) {
            if (value.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                Fail(path, "", "an integer that fits 32 bits", Describe(value));
            }
            return static_cast<int>(value.get<std::uint64_t>());
        }
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            Fail(path, "", "an integer that fits 32 bits", Describe(value));
        }
        return static_cast<int>(v);
    }

    std::string String(const json& node, const std::string& path, const char* key) const {
        const json& value = Field(node, path, key, "a string");
        if (!value.is_string()) Fail(Sub(path, key), "", "a string", Describe(value));
        return value.get<std::string>();
    }

    std::string Icon(const json& node, const std::string& path, const char* key) const {
        std::string icon = String(node, path, key);
        if (!ContentLoader::IsIconName(icon)) {
            std::vector<std::string> names(std::begin(ContentLoader::kIconNames),
                                           std::end(ContentLoader::kIconNames));
            Fail(Sub(path, key), "",
                 fmt::format("an icon name ({}), optionally with \":#rrggbb\"", Join(names, ", ")),
                 Quote(icon));
        }
        return icon;
    }

    const json& Array(const json& node, const std::string& path, const char* key) const {
        const json& value = Field(node, path, key, "an array");
        if (!value.is_array()) Fail(Sub(path, key), "", "an array", Describe(value));
        return value;
    }

    static std::string Sub(const std::string& path, std::string_view key) {
        return fmt::format("{}.{}", path, key);
    }
    static std::string At(const std::string& path, std::size_t index) {
        return fmt::format("{}[{}]", path, index);
    }

private:
    std::string file;
};

// ---------------------------------------------------------------------------------------
// Dish tables

struct LoadedDish {
    DishData data;
    std::string file;
};

DishCode ReadDishCode(const Doc& doc, const json& node) {
    const json& value = doc.Field(node, "$", "dCode", "a dish code");
    constexpr std::string_view kExpected =
        "a dish code: Don, Wap, Cof, Bak, Chl, Piz or a number from 0 to 5";
    if (value.is_string()) {
        if (std::optional<DishCode> code = ParseDishCode(value.get<std::string>())) return *code;
        doc.Fail("$.dCode", "", kExpected, Describe(value));
    }
    if (value.is_number_integer()) {
        const int code = doc.AsInt(value, "$.dCode");
        if (IsValidDishCode(static_cast<DishCode>(code))) return static_cast<DishCode>(code);
    }
    doc.Fail("$.dCode", "", kExpected, Describe(value));
}

void CheckAssembly(const Doc& doc, const DishData& dish, const VData& v, const std::string& path) {
    const std::string context =
        fmt::format("dish {}, variant {} {}", DishLabel(dish.dCode), v.id, Quote(v.name));
    const auto& combo = v.ingCombo;
    switch (dish.dCode) {
        case DishCode::Don:
        case DishCode::Wap:
        case DishCode::Cof:
        case DishCode::Piz:
            if (combo[0] != 1) {
                doc.Fail(path + "[0]", context,
                         "the base ingredient 1 first (the counter's base tap ticks id 1)",
                         std::to_string(combo[0]));
            }
            if (dish.dCode == DishCode::Piz && (combo.size() < 2 || combo[1] != 2)) {
                doc.Fail(path, context, "the sauce 2 second (the pizza sauce tap ticks id 2)",
                         combo.size() < 2 ? "no second ingredient" : std::to_string(combo[1]));
            }
            break;
        case DishCode::Bak:
        case DishCode::Chl:
            if (combo.size() != 1) {
                doc.Fail(path, context,
                         "a single item (the counter serves one tapped item per portion)",
                         fmt::format("{} ingredients", combo.size()));
            }
            break;
    }
}

LoadedDish LoadDish(const std::filesystem::path& filePath) {
    Doc doc(filePath.string());
    const json root = doc.Parse(filePath, "a dish table");
    doc.Object(root, "$", "a dish table object");
    doc.OnlyKeys(root, "$", {"dCode", "myIng", "myVarData"});

    LoadedDish loaded;
    loaded.file = doc.File();
    DishData& dish = loaded.data;
    dish.dCode = ReadDishCode(doc, root);
    const std::string dishName = DishLabel(dish.dCode);

    const json& ings = doc.Array(root, "$", "myIng");
    if (ings.empty()) doc.Fail("$.myIng", "dish " + dishName, "at least one ingredient", "none");
    std::map<int, std::string> ingPaths;
    for (std::size_t i = 0; i < ings.size(); ++i) {
        const std::string path = Doc::At("$.myIng", i);
        const json& node = ings[i];
        doc.Object(node, path, "an ingredient object");
        doc.OnlyKeys(node, path, {"name", "id", "iPrice", "ingRender"});
        IngData ing;
        ing.name = doc.String(node, path, "name");
        ing.id = doc.Int(node, path, "id");
        ing.iPrice = doc.Int(node, path, "iPrice");
        ing.ingRender = doc.Icon(node, path, "ingRender");
        if (ing.name.empty()) doc.Fail(path + ".name", "dish " + dishName, "a name", "\"\"");
        if (ing.id < 1) {
            doc.Fail(path + ".id", "dish " + dishName, "an ingredient id of 1 or more",
                     std::to_string(ing.id));
        }
        if (const auto seen = ingPaths.find(ing.id); seen != ingPaths.end()) {
            doc.Fail(path + ".id", "dish " + dishName, "each ingredient id once",
                     fmt::format("{} again (also at {})", ing.id, seen->second));
        }
        if (ing.iPrice < 0) {
            doc.Fail(path + ".iPrice", "dish " + dishName, "a price of 0 or more",
                     std::to_string(ing.iPrice));
        }
        ingPaths.emplace(ing.id, path);
        dish.myIng.push_back(std::move(ing));
    }

    const json& vars = doc.Array(root, "$", "myVarData");
    if (vars.empty()) doc.Fail("$.myVarData", "dish " + dishName, "at least one variant", "none");
    for (std::size_t i = 0; i < vars.size(); ++i) {
        const std::string path = Doc::At("$.myVarData", i);
        const json& node = vars[i];
        doc.Object(node, path, "a variant object");
        doc.OnlyKeys(
            node, path,
            {"name", "id", "unlockLevel", "unlockPrice", "dishVarPrice", "ingCombo", "varImg"});
        VData v;
        v.name = doc.String(node, path, "name");
        v.id = doc.Int(node, path, "id");
        v.unlockLevel = doc.Int(node, path, "unlockLevel");
        v.unlockPrice = doc.Int(node, path, "unlockPrice");
        v.dishVarPrice = doc.OptInt(node, path, "dishVarPrice", 0);
        v.varImg = doc.Icon(node, path, "varImg");
        const std::string context =
            fmt::format("dish {}, variant {} {}", dishName, v.id, Quote(v.name));
        if (v.name.empty()) doc.Fail(path + ".name", "dish " + dishName, "a name", "\"\"");
        const int wantedId = static_cast<int>(i) + 1;
        if (v.id != wantedId) {
            doc.Fail(
                path + ".id", context,
                fmt::format("variant ids 1 to {} in order, so id {} here", vars.size(), wantedId),
                std::to_string(v.id));
        }
        if (dish.dCode == DishCode::Don && v.id == 1 && v.unlockLevel != 1) {
            doc.Fail(path + ".unlockLevel", context,
                     "level 1 (the first donut is unlocked on a fresh install)",
                     std::to_string(v.unlockLevel));
        }
        if (!(dish.dCode == DishCode::Don && v.id == 1) && v.unlockLevel < 2) {
            doc.Fail(path + ".unlockLevel", context,
                     "level 2 or later (the variant starts locked and is bought at the end of "
                     "the level before)",
                     std::to_string(v.unlockLevel));
        }
        if (!dish.myVarData.empty() && v.unlockLevel <= dish.myVarData.back().unlockLevel) {
            doc.Fail(path + ".unlockLevel", context,
                     fmt::format("an unlock level above the previous variant's {}",
                                 dish.myVarData.back().unlockLevel),
                     std::to_string(v.unlockLevel));
        }
        if (v.unlockPrice < 0) {
            doc.Fail(path + ".unlockPrice", context, "a price of 0 or more",
                     std::to_string(v.unlockPrice));
        }

        const std::string comboPath = path + ".ingCombo";
        const json& combo = doc.Array(node, path, "ingCombo");
        if (combo.empty() ||
            combo.size() > static_cast<std::size_t>(ContentLoader::kMaxComboLength)) {
            doc.Fail(comboPath, context,
                     fmt::format("1 to {} ingredient ids", ContentLoader::kMaxComboLength),
                     fmt::format("{}", combo.size()));
        }
        for (std::size_t k = 0; k < combo.size(); ++k) {
            const std::string entryPath = Doc::At(comboPath, k);
            const int ingId = doc.AsInt(combo[k], entryPath);
            if (!ingPaths.contains(ingId)) {
                std::vector<std::string> ids;
                for (const auto& [id, p] : ingPaths) ids.push_back(std::to_string(id));
                doc.Fail(entryPath, context,
                         fmt::format("an ingredient id of the dish ({})", Join(ids, ", ")),
                         std::to_string(ingId));
            }
            if (std::find(v.ingCombo.begin(), v.ingCombo.end(), ingId) != v.ingCombo.end()) {
                doc.Fail(entryPath, context,
                         "each ingredient once per combo (a second tick of it never counts)",
                         fmt::format("{} again", ingId));
            }
            v.ingCombo.push_back(ingId);
        }
        CheckAssembly(doc, dish, v, comboPath);
        dish.myVarData.push_back(std::move(v));
    }
    return loaded;
}

std::vector<LoadedDish> LoadDishes(const std::filesystem::path& dir) {
    const std::string dirLabel = dir.string();
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        throw ContentError{fmt::format(
            "{}: cannot read the directory; expected the six dish tables here", dirLabel)};
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    if (files.size() != static_cast<std::size_t>(kDishCount)) {
        std::vector<std::string> names;
        for (const auto& f : files) names.push_back(f.filename().string());
        throw ContentError{fmt::format(
            "{}: expected six dish tables (one per dish code), found {}{}", dirLabel, files.size(),
            names.empty() ? "" : fmt::format(" ({})", Join(names, ", ")))};
    }

    std::vector<LoadedDish> dishes;
    for (const auto& f : files) {
        LoadedDish dish = LoadDish(f);
        for (const LoadedDish& other : dishes) {
            if (other.data.dCode == dish.data.dCode) {
                Doc(dish.file).Fail(
                    "$.dCode", "", "six different dish codes, one per table",
                    fmt::format("{} again (also in {})", DishLabel(dish.data.dCode), other.file));
            }
        }
        dishes.push_back(std::move(dish));
    }
    std::sort(dishes.begin(), dishes.end(),
              [](const LoadedDish& a, const LoadedDish& b) { return a.data.dCode < b.data.dCode; });

    // One unlock per level across every dish: the level-complete popup insists on a single
    // purchase, so a second variant due at the same level would be ordered while locked.
    std::map<int, std::string> unlockAt;
    for (const LoadedDish& dish : dishes) {
        for (std::size_t i = 0; i < dish.data.myVarData.size(); ++i) {
            const VData& v = dish.data.myVarData[i];
            const std::string who =
                fmt::format("variant {} of {} in {}", v.id, DishLabel(dish.data.dCode), dish.file);
            if (const auto seen = unlockAt.find(v.unlockLevel); seen != unlockAt.end()) {
                Doc(dish.file).Fail(
                    Doc::At("$.myVarData", i) + ".unlockLevel",
                    fmt::format("dish {}, variant {} {}", DishLabel(dish.data.dCode), v.id,
                                Quote(v.name)),
                    "one variant unlock per level across all dishes",
                    fmt::format("level {} again (also {})", v.unlockLevel, seen->second));
            }
            unlockAt.emplace(v.unlockLevel, who);
        }
    }
    return dishes;
}

// ---------------------------------------------------------------------------------------
// Levels

struct LevelSource {
    std::string path;  // of the level object, e.g. $.levels[3]
};

LevelData LoadLevels(const std::filesystem::path& filePath, const std::vector<DishData>& dishes) {
    Doc doc(filePath.string());
    const json root = doc.Parse(filePath, "the level list");
    doc.Object(root, "$", "an object with the level list");
    doc.OnlyKeys(root, "$", {"levels"});
    const json& levels = doc.Array(root, "$", "levels");
    if (levels.empty()) doc.Fail("$.levels", "", "at least one level", "none");

    LevelData data;
    std::vector<LevelSource> sources;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::string path = Doc::At("$.levels", i);
        const json& node = levels[i];
        doc.Object(node, path, "a level object");
        doc.OnlyKeys(node, path, {"name", "levelID", "tutId", "OrderString"});
        Level level;
        level.name = doc.String(node, path, "name");
        level.levelID = doc.Int(node, path, "levelID");
        level.tutId = doc.Int(node, path, "tutId");
        level.OrderString = doc.String(node, path, "OrderString");
        if (level.tutId < 0) {
            doc.Fail(path + ".tutId", fmt::format("level {}", level.levelID),
                     "a tutorial id of 0 (none) or more", std::to_string(level.tutId));
        }
        data.allLevels.push_back(std::move(level));
        sources.push_back({path});
    }

    // Ids 1 to N, each once: the saved highest level is clamped to N and looked up by id.
    const int count = static_cast<int>(data.allLevels.size());
    std::map<int, std::string> idPaths;
    for (std::size_t i = 0; i < data.allLevels.size(); ++i) {
        const int id = data.allLevels[i].levelID;
        const std::string path = sources[i].path + ".levelID";
        if (id < 1 || id > count) {
            doc.Fail(path, "",
                     fmt::format("a level id from 1 to {} (ids 1 to N, each once)", count),
                     std::to_string(id));
        }
        if (const auto seen = idPaths.find(id); seen != idPaths.end()) {
            doc.Fail(path, "", "each level id once",
                     fmt::format("{} again (also at {})", id, seen->second));
        }
        idPaths.emplace(id, path);
    }

    for (std::size_t i = 0; i < data.allLevels.size(); ++i) {
        Level& level = data.allLevels[i];
        const std::string path = sources[i].path + ".OrderString";
        const std::string where = fmt::format("level {}", level.levelID);

        Result<std::vector<OrderList>> entries = LevelData::ParseOrderList(level.OrderString);
        if (!entries)
            doc.Fail(path, where, "an order string of amount-dish-variant entries",
                     fmt::format("{} ({})", Quote(level.OrderString), entries.error));
        for (std::size_t e = 0; e < entries.value->size(); ++e) {
            const std::string& text = (*entries.value)[e].orderString;
            const std::string_view dishField = [&] {
                std::string_view rest(text);
                rest.remove_prefix(rest.find('-') + 1);
                return rest.substr(0, rest.find('-'));
            }();
            // SetOrder reads an unknown dish name as Don; in authored content it is a typo.
            if (!ParseDishCode(dishField) && !LevelData::ParseDecimal(dishField)) {
                doc.Fail(path, fmt::format("{}, entry {} {}", where, e + 1, Quote(text)),
                         "a dish name (Don, Wap, Cof, Bak, Chl, Piz) or code 0 to 5",
                         Quote(dishField));
            }
        }

        Result<std::vector<OrderMenu>> order = LevelData::SetOrder(level.OrderString);
        if (!order) doc.Fail(path, where, "an order string", order.error);
        for (const OrderMenu& line : *order.value) {
            if (!IsValidDishCode(line.myCode)) {
                doc.Fail(path, where, "a dish code from 0 to 5",
                         std::to_string(static_cast<int>(line.myCode)));
            }
            const std::string lineWhere = fmt::format("{}, dish {}", where, DishLabel(line.myCode));
            const DishData* dish = nullptr;
            for (const DishData& d : dishes) {
                if (d.dCode == line.myCode) dish = &d;
            }
            if (!dish) doc.Fail(path, lineWhere, "a dish with a table", "no table");
            std::set<int> seen;
            for (const VarInfo& wanted : line.orderedVariants) {
                const VData* variant = dish->FindVariant(wanted.varID);
                if (!variant) {
                    doc.Fail(path, lineWhere,
                             fmt::format("a variant id of {} (1 to {})", DishLabel(line.myCode),
                                         dish->myVarData.size()),
                             std::to_string(wanted.varID));
                }
                if (!seen.insert(wanted.varID).second) {
                    doc.Fail(path, lineWhere,
                             "each variant once per dish line (the order screen makes one card "
                             "per variant)",
                             fmt::format("variant {} again", wanted.varID));
                }
                if (wanted.amount < 1 || wanted.amount > ContentLoader::kMaxAmount) {
                    doc.Fail(path, lineWhere,
                             fmt::format("an amount from 1 to {}", ContentLoader::kMaxAmount),
                             fmt::format("{} for variant {}", wanted.amount, wanted.varID));
                }
                if (variant->unlockLevel > level.levelID) {
                    doc.Fail(path, lineWhere,
                             fmt::format("only variants unlocked by level {}", level.levelID),
                             fmt::format("variant {} {}, which unlocks at level {}", variant->id,
                                         Quote(variant->name), variant->unlockLevel));
                }
            }
        }
        level.myOrderMenu = std::move(*order.value);
    }
    return data;
}

// ---------------------------------------------------------------------------------------
// Balancing sheet

std::vector<LevelCoinData> LoadBalance(const std::filesystem::path& filePath) {
    Doc doc(filePath.string());
    const json root = doc.Parse(filePath, "the balancing sheet (run tools/balance.py)");
    doc.Object(root, "$", "an object with the balancing sheet");
    doc.OnlyKeys(root, "$", {"lcd"});
    const json& rows = doc.Array(root, "$", "lcd");
    std::vector<LevelCoinData> sheet;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string path = Doc::At("$.lcd", i);
        const json& node = rows[i];
        doc.Object(node, path, "a balancing row object");
        doc.OnlyKeys(node, path,
                     {"lId", "earnedCoins", "dishUnlockCoin", "TotalEarning", "totalsubAmount",
                      "remainingCoins"});
        LevelCoinData row;
        row.lId = doc.Int(node, path, "lId");
        row.earnedCoins = doc.Int(node, path, "earnedCoins");
        row.dishUnlockCoin = doc.Int(node, path, "dishUnlockCoin");
        row.TotalEarning = doc.Int(node, path, "TotalEarning");
        row.totalsubAmount = doc.Int(node, path, "totalsubAmount");
        row.remainingCoins = doc.Int(node, path, "remainingCoins");
        sheet.push_back(row);
    }
    return sheet;
}

}  // namespace

bool ContentLoader::IsIconName(std::string_view icon) {
    std::string_view base = icon;
    if (const std::size_t colon = icon.find(':'); colon != std::string_view::npos) {
        base = icon.substr(0, colon);
        const std::string_view colour = icon.substr(colon + 1);
        if (colour.size() != 7 || colour[0] != '#') return false;
        for (char c : colour.substr(1)) {
            const bool hex =
                (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (!hex) return false;
        }
    }
    return std::find(std::begin(kIconNames), std::end(kIconNames), base) != std::end(kIconNames);
}

LoadResult ContentLoader::Load(const std::filesystem::path& contentDir) {
    try {
        GameContent content;
        for (LoadedDish& dish : LoadDishes(contentDir / "dishes")) {
            content.allDishesData.push_back(std::move(dish.data));
        }
        content.gameData = LoadLevels(contentDir / "levels.json", content.allDishesData);
        content.lcd = LoadBalance(contentDir / "balance.json");
        return LoadResult{std::move(content), {}};
    } catch (const ContentError& e) {
        return LoadResult{std::nullopt, e.message};
    } catch (const std::exception& e) {
        // Anything the checks above did not foresee still becomes a message, not a crash.
        return LoadResult{std::nullopt, fmt::format("{}: cannot load the content: {}",
                                                    contentDir.string(), e.what())};
    }
}
