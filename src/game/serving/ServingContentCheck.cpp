/*
 * Checks the level tables against what a scene's payment station and collection area can handle,
 * and returns the first fault as text. CheckLoadedScene passes the active scene to CheckScene,
 * which finds the two components and the session's tables and hands them to Check. Check itself
 * looks at bills first, then the drawer, then the collection places, and a null component skips
 * its own part.
 */
#include "game/serving/ServingContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "game/core/GameSession.h"
#include "game/serving/CashHandler.h"
#include "game/serving/CollectionHandler.h"

namespace ServingContentCheck {

int FewestNotes(const std::vector<int>& worths, int change) {
    if (change < 0) return -1;
    // Coin-change table: best[c] is the fewest notes that add up to c.
    std::vector<int> best(static_cast<std::size_t>(change) + 1, -1);
    // Zero needs no notes; every other entry builds on this one, and -1 marks sums that cannot be
    // reached.
    best[0] = 0;
    for (int c = 1; c <= change; ++c)
        for (int w : worths) {
            // A worth of 0 would refer back to the entry being filled, a negative one to an entry
            // not filled yet or past the end, and one above c to an index below zero.
            if (w <= 0 || w > c) continue;
            const int prev = best[static_cast<std::size_t>(c - w)];
            int& here = best[static_cast<std::size_t>(c)];
            // For worths 10, 30 and 40 and a change of 60, the last notes tried give 3, 2 and 3,
            // so the answer is 2 (30 + 30). Taking the largest note first would need 3.
            if (prev >= 0 && (here < 0 || prev + 1 < here)) here = prev + 1;
        }
    return best[static_cast<std::size_t>(change)];
}

namespace {
// The result points into the caller's vector, so it holds only while that vector is unchanged.
const DishData* FindDish(const std::vector<DishData>& dishes, DishCode code) {
    for (const DishData& d : dishes)
        if (d.dCode == code) return &d;
    return nullptr;
}

// What the kitchen's previews add up to for the level: every ordered portion priced by its
// variant's whole combo.
long long Bill(const Level& level, const std::vector<DishData>& dishes) {
    // Dishes, variants and ingredients not found in the tables add nothing. A variant with
    // ingredients priced 5, 10 and 3, ordered twice, adds 18 * 2 = 36.
    long long bill = 0;
    for (const OrderMenu& line : level.myOrderMenu) {
        const DishData* dish = FindDish(dishes, line.myCode);
        if (!dish) continue;
        for (const VarInfo& v : line.orderedVariants) {
            const VData* variant = dish->FindVariant(v.varID);
            if (!variant) continue;
            long long portion = 0;
            for (int id : variant->ingCombo)
                if (const IngData* ing = dish->FindIngredient(id)) portion += ing->iPrice;
            bill += portion * v.amount;
        }
    }
    return bill;
}

std::string Worths(const std::vector<int>& worths) {
    std::string s;
    for (int w : worths) s += (s.empty() ? "" : ", ") + std::to_string(w);
    return s;
}
}  // namespace

std::string Check(const CollectionHandler* area, const CashHandler* cash,
                  const std::vector<Level>& levels, const std::vector<DishData>& dishes,
                  std::string_view sceneFile) {
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const long long bill = Bill(levels[i], dishes);
        // 9999 is the largest bill that passes. This loop needs no scene component, so it runs
        // even when area and cash are both null.
        if (bill >= 10000)
            return fmt::format(
                "{}: at /levels/{}: level {}: the bill of {} coins has five or more digits; the "
                "card terminal's {} keys cannot show it",
                (std::filesystem::path(Content::Root()) / "levels.json").string(), i,
                levels[i].levelID, bill, kMaxCardDigits);
    }
    if (cash) {
        std::vector<int> worths;
        for (std::size_t i = 0; i < cash->myNotes.size(); ++i) {
            const int w = cash->myNotes[i].Worth();
            // Worth gives -1 for a name that is no number. Rejecting it here matters because
            // FewestNotes would silently skip it.
            if (w <= 0) {
                const Node* n = cash->myNotes[i].intractiveNote.Get();
                return fmt::format(
                    "{}: at /{}/CashHandler/myNotes/{}: a drawer note is named by its worth, a "
                    "whole number above 0; found \"{}\"",
                    sceneFile, cash->node()->Path(), i, n ? n->name : "");
            }
            worths.push_back(w);
        }
        const int slots = static_cast<int>(cash->noteFlypos.size());
        // Both ends are included. Each given note occupies one slot, so a change that needs three
        // notes fails with two slots even though the worths add up.
        for (int change = kMinChange; change <= kMaxChange; ++change) {
            const int need = FewestNotes(worths, change);
            if (need < 0 || need > slots)
                return fmt::format(
                    "{}: at /{}/CashHandler/myNotes: the drawer's notes ({}) cannot give a "
                    "change of {} exactly with {} change slot(s){}",
                    sceneFile, cash->node()->Path(), Worths(worths), change, slots,
                    need < 0 ? "" : fmt::format("; it takes {} notes", need));
        }
    }
    if (area) {
        if (area->collectionPointsInfo.empty())
            return fmt::format("{}: at /{}/CollectionHandler/collectionPointsInfo: no place at all",
                               sceneFile, area->node()->Path());
        std::map<MachineName, int> places;
        for (const auto& p : area->collectionPointsInfo) ++places[p.DishMachine];
        for (const Level& l : levels) {
            // Counted afresh for each level, across all its order lines: amounts of 2 and 1 from
            // the same machine ask for 3 places at once, because a set-down dish keeps its place
            // until the reset.
            std::map<MachineName, int> wanted;
            for (const OrderMenu& line : l.myOrderMenu)
                for (const VarInfo& v : line.orderedVariants)
                    wanted[line.OrderMachine()] += v.amount;
            // A machine without any place reads as 0 from the map, so an order for even one of its
            // dishes is reported.
            for (const auto& [machine, n] : wanted)
                if (places[machine] < n)
                    return fmt::format(
                        "{}: at /{}/CollectionHandler/collectionPointsInfo: {} place(s) for the "
                        "{}; level {} serves {} dishes from it",
                        sceneFile, area->node()->Path(), places[machine], ToString(machine),
                        l.levelID, n);
        }
    }
    return {};
}

namespace {
// Searches depth first, a node before its children, and so returns the first match in that order.
// It walks the tree instead of calling Instance(), which leaves the registered instances alone.
template <class T>
T* FindIn(const Node* n) {
    if (!n) return nullptr;
    if (T* t = n->GetComponent<T>()) return t;
    for (std::size_t i = 0; i < n->childCount(); ++i)
        if (T* t = FindIn<T>(n->GetChild(i))) return t;
    return nullptr;
}
}  // namespace

std::string CheckScene(const Scene& scene, std::string_view sceneFile) {
    const CollectionHandler* area = FindIn<CollectionHandler>(scene.Root());
    const CashHandler* cash = FindIn<CashHandler>(scene.Root());
    const GameSession* session = GameSession::Current();
    // Without a session there are no tables to compare with, so the result is empty just as for a
    // scene with neither component.
    if ((!area && !cash) || !session) return {};
    return Check(area, cash, session->content.gameData.allLevels, session->content.allDishesData,
                 sceneFile);
}

std::string CheckLoadedScene(std::string_view sceneFile) {
    const Engine* e = Engine::Current();
    const Scene* s = e ? e->ActiveScene() : nullptr;
    // No engine or no active scene also gives an empty string, so an empty result can mean that
    // nothing was checked.
    return s ? CheckScene(*s, sceneFile) : std::string();
}
}  // namespace ServingContentCheck
