// ServingContentCheck: the load-time check that every shipped level can be served and paid.
// The payment and collection code assume these hold and cannot recover mid-level, so the
// game refuses such content at start, with one line naming the file:
//   - a level whose bill has five or more digits (the terminal has four keys; "levels.json");
//   - drawer notes that cannot give some change from 10 to 149 exactly with the change slots
//     there are (a note's worth is its name; the scene file);
//   - a counter with fewer collection places than the largest order of the levels asks of it
//     (extra dishes would stack on the first place; the scene file).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/core/DishData.h"
#include "game/core/LevelData.h"

class CashHandler;
class CollectionHandler;
class Scene;

namespace ServingContentCheck {
inline constexpr int kMinChange = 10;
inline constexpr int kMaxChange = 149;
inline constexpr int kMaxCardDigits = 4;

// The fewest notes that give `change` from unlimited notes of these worths; -1 when no mix of
// them adds up to it.
int FewestNotes(const std::vector<int>& worths, int change);

// Empty when everything holds; otherwise the first fault, as "FILE: at /PATH: what".
std::string Check(const CollectionHandler* area, const CashHandler* cash,
                  const std::vector<Level>& levels, const std::vector<DishData>& dishes,
                  std::string_view sceneFile);
// The same for a loaded scene's collection area and payment station (awake or not) and the
// session's tables; empty when the scene has neither (scenes other than the game's).
std::string CheckScene(const Scene& scene, std::string_view sceneFile);
// CheckScene for the active scene.
std::string CheckLoadedScene(std::string_view sceneFile);
}  // namespace ServingContentCheck
