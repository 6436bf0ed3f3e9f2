// KitchenContentCheck: the load-time check that the kitchen can cook every order of the level
// list. The cooking code assumes these hold and only logs when they do not; the game refuses
// such content at start instead, with one line naming the file and what is missing:
//   - a dish line names a counter the scene's dish machines handler does not have;
//   - an ordered variant, or a variant a purchase string can unlock (ids 1 to the number of
//     variants), has no variant record;
//   - a combo lists an ingredient the dish has no record of;
//   - a counter has fewer slots than the slot items one portion can be offered (all of the
//     dish's slot items with showNonComboSlotItems, else those of its longest-offering combo).
// A counter with fewer preview rows than a combo is allowed: the extra ingredients are
// neither shown nor priced.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/core/DishData.h"
#include "game/core/LevelData.h"

class DishMachinesHandler;
class Scene;

namespace KitchenContentCheck {
// Empty when everything holds; otherwise the first fault as "file: at /path: what", the file
// being `sceneFile` for counters (the path a node path), "levels.json" for orders and
// "dishes" for dish tables (the path starting at the dish code).
std::string Check(const DishMachinesHandler& kitchen, const std::vector<Level>& levels,
                  const std::vector<DishData>& dishes, std::string_view sceneFile);
// The same for the first DishMachinesHandler of a loaded scene, woken or not (the game scene
// is checked before the loading scene lets it in); empty when the scene has no kitchen.
std::string CheckScene(const Scene& scene, const std::vector<Level>& levels,
                       const std::vector<DishData>& dishes, std::string_view sceneFile);
}  // namespace KitchenContentCheck
