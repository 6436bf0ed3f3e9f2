// IconAtlas.cpp: every icon the UI names, each painted into one texture on its first use.
//
// Sections, in file order:
//   painting helpers       colours, the star outline
//   the icons by name      one painter per name, grouped:
//                            shapes, controls and money, food and drink, the rest
//   the atlas              names in order, cells laid out up front and painted on first lookup
//                          (Find says when a name has no icon; the missing mark has a cell,
//                          painted at once)

#include "render/IconAtlas.h"

#include <algorithm>
#include <cmath>

#include "render/IconCanvas.h"

// --- painting helpers --------------------------------------------------------------------

namespace {
using C = IconCanvas;
using V = glm::vec2;
using Painter = void (*)(IconCanvas&);

constexpr float kPi = 3.14159265358979f;
// The middle of the unit square in which every icon is drawn, with y growing downwards, whatever
// the cell size in pixels.
constexpr V kMid{0.5f, 0.5f};
const glm::vec4 kWhite{1.0f};
const glm::vec4 kInk{0.16f, 0.15f, 0.2f, 1.0f};

glm::vec4 Rgb(float r, float g, float b, float a = 1.0f) {
    return {r, g, b, a};
}

// Ten corners 36 degrees apart, alternating between the two radii. The first is at -90 degrees,
// which is straight up because y grows downwards. For the star icon, centre (0.5, 0.54) with radii
// 0.46 and 0.2, the first corner is (0.5, 0.08) and the second about (0.618, 0.378).
std::vector<V> StarPoints(V centre, float outer, float inner) {
    std::vector<V> pts;
    for (int k = 0; k < 10; ++k) {
        const float a = -0.5f * kPi + static_cast<float>(k) * kPi / 5.0f;
        const float r = (k % 2 == 0) ? outer : inner;
        pts.push_back(centre + r * V(std::cos(a), std::sin(a)));
    }
    return pts;
}

// --- the icons by name -------------------------------------------------------------------

struct Icon {
    const char* name;
    // A plain function pointer, so the painters in the table cannot capture anything; what they
    // need is a constant or built inside them.
    Painter paint;
};

// Shapes are functions of a point that are negative inside. The min of two joins them, the max
// keeps their overlap, subtracting a number grows a shape and adding one shrinks it. Later fills
// lie over earlier ones, so the order of calls is the order of layers. An icon's position here is
// its index in Paint and its place in Names(). Names must be unique: with a duplicate, Find would
// reach only the later entry.
const Icon kIcons[] = {
    // --- shapes --------------------------------------------------------------------------

    {"circle", [](C& c) { c.Fill([](V p) { return C::Circle(p, kMid, 0.42f); }, kWhite); }},
    {"ring", [](C& c) { c.Fill([](V p) { return C::Ring(p, kMid, 0.36f, 0.11f); }, kWhite); }},
    {"rounded",
     [](C& c) {
         c.Fill([](V p) { return C::Box(p, {0.1f, 0.1f}, {0.9f, 0.9f}, 0.16f); }, kWhite);
     }},
    {"star",
     [](C& c) {
         const auto pts = StarPoints({0.5f, 0.54f}, 0.46f, 0.2f);
         // One outline used twice: grown by 0.025 for the dark layer, then shrunk by 0.02 for the
         // bright one, which leaves a rim about 0.045 wide.
         c.Fill([&](V p) { return C::Polygon(p, pts) - 0.025f; }, Rgb(0.93f, 0.55f, 0.1f));
         c.Fill([&](V p) { return C::Polygon(p, pts) + 0.02f; }, Rgb(1.0f, 0.82f, 0.24f));
     }},
    {"heart",
     [](C& c) {
         // The side corners lie on the rims of the two lobes (about 0.2016 from a centre, against
         // a radius of 0.2), so the straight sides carry on from the curves without a step. The
         // top corner at y 0.42 fills the dip below the place where the lobes meet.
         const std::vector<V> tip = {
             {0.145f, 0.46f}, {0.5f, 0.87f}, {0.855f, 0.46f}, {0.5f, 0.42f}};
         auto heart = [&](V p) {
             return std::min({C::Circle(p, {0.33f, 0.38f}, 0.2f),
                              C::Circle(p, {0.67f, 0.38f}, 0.2f), C::Polygon(p, tip)});
         };
         c.Fill(heart, Rgb(0.92f, 0.26f, 0.36f));
         c.Fill([](V p) { return C::Circle(p, {0.32f, 0.33f}, 0.06f); }, Rgb(1, 1, 1, 0.5f));
     }},
    {"check",
     [](C& c) {
         c.Fill(
             [](V p) {
                 // Both strokes use the point (0.42, 0.74), which closes the corner; move it in
                 // both or the tick comes apart.
                 return std::min(C::Segment(p, {0.2f, 0.53f}, {0.42f, 0.74f}, 0.15f),
                                 C::Segment(p, {0.42f, 0.74f}, {0.8f, 0.28f}, 0.15f));
             },
             kWhite);
     }},
    {"lock",
     [](C& c) {
         c.Fill(
             [](V p) {
                 // The max keeps only the part of the ring above y 0.46. The body begins at 0.44,
                 // so the two overlap by 0.02 and no gap shows between them.
                 const float shackle =
                     std::max(C::Ring(p, {0.5f, 0.42f}, 0.19f, 0.09f), p.y - 0.46f);
                 return std::min(shackle, C::Box(p, {0.2f, 0.44f}, {0.8f, 0.88f}, 0.08f));
             },
             kWhite);
         // The keyhole is cut out after the fill rather than painted, so whatever lies behind the
         // icon shows through it.
         c.Erase([](V p) {
             return std::min(C::Circle(p, {0.5f, 0.6f}, 0.065f),
                             C::Segment(p, {0.5f, 0.6f}, {0.5f, 0.75f}, 0.06f));
         });
     }},
    {"plus",
     [](C& c) {
         c.Fill(
             [](V p) {
                 return std::min(C::Segment(p, {0.5f, 0.18f}, {0.5f, 0.82f}, 0.17f),
                                 C::Segment(p, {0.18f, 0.5f}, {0.82f, 0.5f}, 0.17f));
             },
             kWhite);
     }},
    {"minus",
     [](C& c) {
         c.Fill([](V p) { return C::Segment(p, {0.18f, 0.5f}, {0.82f, 0.5f}, 0.17f); }, kWhite);
     }},
    {"cross",
     [](C& c) {
         c.Fill(
             [](V p) {
                 return std::min(C::Segment(p, {0.24f, 0.24f}, {0.76f, 0.76f}, 0.16f),
                                 C::Segment(p, {0.76f, 0.24f}, {0.24f, 0.76f}, 0.16f));
             },
             kWhite);
     }},
    // --- controls and money --------------------------------------------------------------

    {"coin",
     [](C& c) {
         c.Fill([](V p) { return C::Circle(p, kMid, 0.44f); }, Rgb(0.88f, 0.55f, 0.08f));
         c.Fill([](V p) { return C::Circle(p, kMid, 0.38f); }, Rgb(1.0f, 0.8f, 0.22f));
         c.Fill([](V p) { return C::Ring(p, kMid, 0.29f, 0.04f); }, Rgb(0.9f, 0.6f, 0.1f));
         const auto pts = StarPoints({0.5f, 0.52f}, 0.17f, 0.075f);
         c.Fill([&](V p) { return C::Polygon(p, pts); }, Rgb(0.92f, 0.62f, 0.12f));
         // The second term keeps the points with x + y below 0.72. The centre has x + y = 1, so
         // the cut runs about 0.2 up and left of it and leaves a half-transparent glint on the
         // upper left of the rim.
         c.Fill([](V p) { return std::max(C::Ring(p, kMid, 0.34f, 0.03f), p.x + p.y - 0.72f); },
                Rgb(1, 1, 1, 0.55f));
     }},
    {"arrow_left",
     [](C& c) {
         c.Fill(
             [](V p) {
                 // The shaft and both barbs start or end at the tip (0.24, 0.5), so they join
                 // there.
                 return std::min({C::Segment(p, {0.8f, 0.5f}, {0.24f, 0.5f}, 0.15f),
                                  C::Segment(p, {0.24f, 0.5f}, {0.48f, 0.26f}, 0.15f),
                                  C::Segment(p, {0.24f, 0.5f}, {0.48f, 0.74f}, 0.15f)});
             },
             kWhite);
     }},
    {"arrow_right",
     [](C& c) {
         c.Fill(
             [](V p) {
                 // Exactly arrow_left with x replaced by 1 - x (0.24 becomes 0.76, 0.48 becomes
                 // 0.52). A change to one has to be mirrored in the other for the pair to match.
                 return std::min({C::Segment(p, {0.2f, 0.5f}, {0.76f, 0.5f}, 0.15f),
                                  C::Segment(p, {0.76f, 0.5f}, {0.52f, 0.26f}, 0.15f),
                                  C::Segment(p, {0.76f, 0.5f}, {0.52f, 0.74f}, 0.15f)});
             },
             kWhite);
     }},
    {"back",
     [](C& c) {
         c.Fill(
             [](V p) {
                 return std::min(C::Segment(p, {0.62f, 0.2f}, {0.33f, 0.5f}, 0.16f),
                                 C::Segment(p, {0.33f, 0.5f}, {0.62f, 0.8f}, 0.16f));
             },
             kWhite);
     }},
    {"gear",
     [](C& c) {
         c.Fill(
             [](V p) {
                 float d = C::Circle(p, kMid, 0.3f);
                 for (int k = 0; k < 8; ++k) {
                     // The point is turned instead of the tooth: testing one upright box against
                     // eight turned copies of p gives eight teeth, 45 degrees apart. The box
                     // reaches down to y 0.3 while the disc's top is at 0.2, so each tooth is
                     // rooted in the disc.
                     const V q = C::Rotate(p, kMid, static_cast<float>(k) * kPi / 4.0f);
                     d = std::min(d, C::Box(q, {0.42f, 0.07f}, {0.58f, 0.3f}, 0.03f));
                 }
                 return d;
             },
             kWhite);
         c.Erase([](V p) { return C::Circle(p, kMid, 0.12f); });
     }},
    {"book",
     [](C& c) {
         c.Fill(
             [](V p) {
                 return C::Box(p, {0.08f, 0.2f}, {0.92f, 0.84f}, 0.06f);
             },
             Rgb(0.78f, 0.32f, 0.27f));
         // The pages stop at x 0.49 and 0.51, so a thin strip of the cover stays visible between
         // them as the spine. Both tilt down towards the middle.
         const std::vector<V> left = {{0.14f, 0.24f}, {0.49f, 0.3f}, {0.49f, 0.8f}, {0.14f, 0.76f}};
         const std::vector<V> right = {
             {0.51f, 0.3f}, {0.86f, 0.24f}, {0.86f, 0.76f}, {0.51f, 0.8f}};
         c.Fill([&](V p) { return std::min(C::Polygon(p, left), C::Polygon(p, right)); },
                Rgb(1.0f, 0.97f, 0.88f));
         c.Fill(
             [](V p) {
                 // A start value far outside any shape, so the first min replaces it.
                 float d = 1e9f;
                 for (float y : {0.42f, 0.52f, 0.62f}) {
                     // The lines drop by 0.03 towards the spine to go with the tilt of the page,
                     // and the second call is the mirror image of this one about x 0.5.
                     d = std::min(d, C::Segment(p, {0.2f, y - 0.03f}, {0.43f, y}, 0.025f));
                     d = std::min(d, C::Segment(p, {0.57f, y}, {0.8f, y - 0.03f}, 0.025f));
                 }
                 return d;
             },
             Rgb(0.8f, 0.75f, 0.68f));
     }},
    {"card",
     [](C& c) {
         c.Fill(
             [](V p) {
                 return C::Box(p, {0.08f, 0.22f}, {0.92f, 0.78f}, 0.07f);
             },
             Rgb(0.26f, 0.52f, 0.92f));
         c.Fill(
             [](V p) {
                 // The stripe is as wide as the card and has square corners. It stays inside
                 // because the card's rounded corners end at y 0.29, above the stripe's top at
                 // 0.32.
                 return C::Box(p, {0.08f, 0.32f}, {0.92f, 0.42f});
             },
             Rgb(0.15f, 0.22f, 0.4f));
         c.Fill(
             [](V p) {
                 return C::Box(p, {0.17f, 0.5f}, {0.33f, 0.62f}, 0.02f);
             },
             Rgb(1.0f, 0.82f, 0.35f));
         c.Fill(
             [](V p) {
                 return C::Segment(p, {0.45f, 0.66f}, {0.82f, 0.66f}, 0.04f);
             },
             Rgb(0.75f, 0.85f, 1.0f));
     }},
    {"cash",
     [](C& c) {
         c.Fill(
             [](V p) {
                 // The rear note, painted first: the front one is lower and further left and
                 // covers most of it.
                 return C::Box(p, {0.12f, 0.2f}, {0.96f, 0.66f}, 0.05f);
             },
             Rgb(0.25f, 0.58f, 0.32f));
         c.Fill(
             [](V p) {
                 return C::Box(p, {0.04f, 0.32f}, {0.88f, 0.8f}, 0.05f);
             },
             Rgb(0.4f, 0.76f, 0.44f));
         c.Fill(
             [](V p) {
                 return std::abs(C::Box(p, {0.1f, 0.38f}, {0.82f, 0.74f}, 0.03f)) - 0.012f;
             },
             Rgb(0.62f, 0.88f, 0.62f));
         c.Fill([](V p) { return C::Circle(p, {0.46f, 0.56f}, 0.11f); }, Rgb(0.27f, 0.6f, 0.33f));
     }},
    {"play",
     [](C& c) {
         const std::vector<V> tri = {{0.32f, 0.22f}, {0.32f, 0.78f}, {0.8f, 0.5f}};
         // Growing the triangle by 0.04 also rounds its corners. It moves the left edge from 0.32
         // to 0.28.
         c.Fill([&](V p) { return C::Polygon(p, tri) - 0.04f; }, kWhite);
     }},
    // --- food and drink ------------------------------------------------------------------

    {"donut",
     [](C& c) {
         c.Fill([](V p) { return C::Circle(p, kMid, 0.43f); }, Rgb(0.86f, 0.6f, 0.34f));
         c.Fill(
             [](V p) {
                 const V d = p - kMid;
                 // The icing's outer radius swings between 0.335 and 0.385 in seven waves. The
                 // count has to be a whole number: atan2 jumps from pi to -pi on the left side,
                 // and only then does the sine agree on both sides of the jump.
                 const float wave = 0.36f + 0.025f * std::sin(7.0f * std::atan2(d.y, d.x));
                 // The second term opens the icing at radius 0.18. The hole erased at the end has
                 // radius 0.13, so a ring of dough shows between the two.
                 return std::max(glm::length(d) - wave, 0.18f - glm::length(d));
             },
             Rgb(0.96f, 0.52f, 0.68f));
         const glm::vec4 sprinkle[] = {Rgb(1, 1, 1), Rgb(1.0f, 0.86f, 0.3f), Rgb(0.4f, 0.7f, 1.0f),
                                       Rgb(0.5f, 0.85f, 0.45f)};
         for (int k = 0; k < 8; ++k) {
             const float a = static_cast<float>(k) * kPi / 4.0f + 0.3f;
             // A radius of 0.27 is midway between the icing's inner edge at 0.18 and its mean
             // outer edge at 0.36. The factor 2.3 below turns the sprinkles at a different rate
             // from their positions, so they do not all point outwards.
             const V at = kMid + 0.27f * V(std::cos(a), std::sin(a));
             const V dir = 0.035f * V(std::cos(a * 2.3f), std::sin(a * 2.3f));
             c.Fill([&](V p) { return C::Segment(p, at - dir, at + dir, 0.035f); },
                    sprinkle[k % 4]);
         }
         // Has to come last, so that it goes through the dough and everything laid over it.
         c.Erase([](V p) { return C::Circle(p, kMid, 0.13f); });
     }},
    {"wrap",
     [](C& c) {
         auto tortilla = [](V p) { return C::Segment(p, {0.26f, 0.76f}, {0.7f, 0.32f}, 0.4f); };
         c.Fill(tortilla, Rgb(0.96f, 0.84f, 0.58f));
         c.Fill([](V p) { return C::Circle(p, {0.72f, 0.3f}, 0.15f); }, Rgb(0.45f, 0.75f, 0.3f));
         c.Fill([](V p) { return C::Circle(p, {0.68f, 0.26f}, 0.05f); }, Rgb(0.9f, 0.3f, 0.25f));
         c.Fill([](V p) { return C::Circle(p, {0.78f, 0.34f}, 0.045f); }, Rgb(1.0f, 0.8f, 0.3f));
         // Unit length, pointing up and to the right along the roll, so that the dot products
         // below are true distances along it.
         const V axis = glm::normalize(V(1.0f, -1.0f));
         // The dot product is negative on the lower left of (0.45, 0.57), so the paper covers only
         // that end of the roll, and the max keeps it within the roll's outline.
         c.Fill([&](V p) { return std::max(tortilla(p), glm::dot(p - V(0.45f, 0.57f), axis)); },
                Rgb(0.95f, 0.94f, 0.9f));
         c.Fill(
             [&](V p) {
                 // A band 0.06 wide across the roll, centred on (0.38, 0.64). That is about 0.1
                 // below the paper's edge, so the band lies wholly on the paper.
                 return std::max(tortilla(p),
                                 std::abs(glm::dot(p - V(0.38f, 0.64f), axis)) - 0.03f);
             },
             Rgb(0.9f, 0.35f, 0.3f));
     }},
    {"coffee",
     [](C& c) {
         const std::vector<V> cup = {{0.24f, 0.34f}, {0.76f, 0.34f}, {0.68f, 0.9f}, {0.32f, 0.9f}};
         c.Fill([&](V p) { return C::Polygon(p, cup); }, Rgb(0.98f, 0.96f, 0.92f));
         // The sleeve covers y 0.52 to 0.72. Intersecting it with the cup makes its ends follow
         // the slanting sides.
         c.Fill([&](V p) { return std::max(C::Polygon(p, cup), std::abs(p.y - 0.62f) - 0.1f); },
                Rgb(0.78f, 0.52f, 0.3f));
         c.Fill(
             [](V p) {
                 return C::Box(p, {0.18f, 0.24f}, {0.82f, 0.36f}, 0.04f);
             },
             Rgb(0.42f, 0.28f, 0.2f));
         c.Fill(
             [](V p) {
                 return C::Box(p, {0.28f, 0.16f}, {0.72f, 0.26f}, 0.04f);
             },
             Rgb(0.5f, 0.34f, 0.24f));
     }},
    // A plain paper cup in white, so the content's tint gives it its drink's colour.
    {"cup",
     [](C& c) {
         const std::vector<V> cup = {{0.26f, 0.3f}, {0.74f, 0.3f}, {0.66f, 0.9f}, {0.34f, 0.9f}};
         c.Fill([&](V p) { return C::Polygon(p, cup); }, kWhite);
         c.Fill([](V p) { return C::Box(p, {0.2f, 0.2f}, {0.8f, 0.3f}, 0.04f); }, kWhite);
     }},
    {"croissant",
     [](C& c) {
         auto crescent = [](V p) {
             // Shrinking both terms by 0.05 and growing the result by the same amount rounds the
             // two horns and leaves the thick parts as they were. Along the middle the crescent
             // still runs from y 0.22 (0.62 - 0.4) to 0.48 (0.82 - 0.34).
             return std::max(C::Circle(p, {0.5f, 0.62f}, 0.4f) + 0.05f,
                             -C::Circle(p, {0.5f, 0.82f}, 0.34f) + 0.05f) -
                    0.05f;
         };
         c.Fill([&](V p) { return crescent(p) - 0.025f; }, Rgb(0.78f, 0.45f, 0.16f));
         c.Fill(crescent, Rgb(0.95f, 0.68f, 0.3f));
         for (float deg : {-58.0f, -22.0f, 22.0f, 58.0f}) {
             const float a = deg * kPi / 180.0f;
             const V from{0.5f, 0.62f};
             // Angles are measured from straight up, hence the sine for x and the negated cosine
             // for y. The line runs well past the pastry; the max below trims it to 0.02 inside
             // the edge, so the creases do not cut the dark rim.
             const V to = from + 0.5f * V(std::sin(a), -std::cos(a));
             c.Fill(
                 [&](V p) {
                     return std::max(crescent(p) + 0.02f, C::Segment(p, from, to, 0.035f));
                 },
                 Rgb(0.8f, 0.5f, 0.2f));
         }
     }},
    {"cake",
     [](C& c) {
         c.Fill(
             [](V p) {
                 return C::Box(p, {0.16f, 0.44f}, {0.84f, 0.86f}, 0.06f);
             },
             Rgb(0.97f, 0.82f, 0.56f));
         c.Fill(
             [](V p) {
                 return C::Box(p, {0.16f, 0.6f}, {0.84f, 0.67f});
             },
             Rgb(0.98f, 0.62f, 0.72f));
         c.Fill(
             [](V p) {
                 // The circles sit at the lower edge of the icing and hang out of it as drips. The
                 // longest one ends at y 0.57, short of the pink filling at 0.6.
                 return std::min({C::Box(p, {0.13f, 0.36f}, {0.87f, 0.5f}, 0.07f),
                                  C::Circle(p, {0.25f, 0.5f}, 0.04f),
                                  C::Circle(p, {0.45f, 0.52f}, 0.05f),
                                  C::Circle(p, {0.68f, 0.5f}, 0.04f)});
             },
             Rgb(1.0f, 0.9f, 0.94f));
         c.Fill(
             [](V p) {
                 return C::Segment(p, {0.5f, 0.24f}, {0.58f, 0.12f}, 0.025f);
             },
             Rgb(0.3f, 0.6f, 0.3f));
         // Painted after the stem, whose foot at y 0.24 lies inside the cherry and is hidden by
         // it.
         c.Fill([](V p) { return C::Circle(p, {0.5f, 0.28f}, 0.08f); }, Rgb(0.88f, 0.16f, 0.22f));
     }},
    {"icecream",
     [](C& c) {
         const std::vector<V> cone = {{0.28f, 0.5f}, {0.72f, 0.5f}, {0.5f, 0.93f}};
         c.Fill([&](V p) { return C::Polygon(p, cone); }, Rgb(0.92f, 0.7f, 0.4f));
         c.Fill(
             [&](V p) {
                 float d = 1e9f;
                 for (float k : {0.0f, 0.14f, 0.28f}) {
                     // The second line of each pair is this one mirrored about x 0.5, which gives
                     // the waffle its crossing pattern. The lines overshoot the cone at both ends
                     // and the max below trims them to it.
                     d = std::min(d, C::Segment(p, {0.26f + k, 0.48f}, {0.5f + k, 0.95f}, 0.022f));
                     d = std::min(d, C::Segment(p, {0.74f - k, 0.48f}, {0.5f - k, 0.95f}, 0.022f));
                 }
                 return std::max(C::Polygon(p, cone), d);
             },
             Rgb(0.78f, 0.52f, 0.26f));
         c.Fill(
             [](V p) {
                 float d = C::Circle(p, {0.5f, 0.35f}, 0.24f);
                 // Small circles along y 0.5 give the scoop a wavy lower edge across the top of
                 // the cone, so this layer has to come after the cone.
                 for (float x : {0.32f, 0.44f, 0.56f, 0.68f})
                     d = std::min(d, C::Circle(p, {x, 0.5f}, 0.07f));
                 return d;
             },
             Rgb(0.99f, 0.78f, 0.84f));
         c.Fill([](V p) { return C::Circle(p, {0.5f, 0.12f}, 0.06f); }, Rgb(0.88f, 0.16f, 0.22f));
     }},
    {"pizza",
     [](C& c) {
         const std::vector<V> slice = {{0.14f, 0.24f}, {0.86f, 0.24f}, {0.5f, 0.92f}};
         c.Fill([&](V p) { return C::Polygon(p, slice) - 0.02f; }, Rgb(1.0f, 0.8f, 0.3f));
         c.Fill(
             [](V p) {
                 // The crust goes over the slice so that it hides the straight top edge at y 0.24.
                 return C::Segment(p, {0.14f, 0.22f}, {0.86f, 0.22f}, 0.14f);
             },
             Rgb(0.86f, 0.56f, 0.26f));
         c.Fill(
             [](V p) {
                 // All three slices of topping lie well inside the triangle, so they need no
                 // trimming to it; one moved towards the tip would.
                 return std::min({C::Circle(p, {0.38f, 0.38f}, 0.07f),
                                  C::Circle(p, {0.62f, 0.42f}, 0.065f),
                                  C::Circle(p, {0.5f, 0.62f}, 0.06f)});
             },
             Rgb(0.86f, 0.26f, 0.2f));
     }},
    {"bottle",
     [](C& c) {
         c.Fill(
             [](V p) {
                 return C::Box(p, {0.41f, 0.06f}, {0.59f, 0.19f}, 0.03f);
             },
             Rgb(0.6f, 0.6f, 0.64f));
         const std::vector<V> neck = {
             {0.42f, 0.18f}, {0.58f, 0.18f}, {0.66f, 0.36f}, {0.34f, 0.36f}};
         // The neck reaches down to y 0.36 and the box begins at 0.32, so they overlap and fill as
         // one shape. The shading below uses the same function, which keeps it within the outline.
         auto body = [&](V p) {
             return std::min(C::Polygon(p, neck), C::Box(p, {0.28f, 0.32f}, {0.72f, 0.92f}, 0.1f));
         };
         c.Fill(body, Rgb(0.98f, 0.98f, 0.98f));
         // Keeps the part of the bottle to the right of x 0.62 as a shaded side. The label is
         // painted afterwards and covers the shading where they meet.
         c.Fill([&](V p) { return std::max(body(p), 0.62f - p.x); }, Rgb(0.88f, 0.88f, 0.9f));
         c.Fill(
             [](V p) {
                 return C::Box(p, {0.28f, 0.52f}, {0.72f, 0.74f});
             },
             Rgb(0.8f, 0.8f, 0.82f));
     }},
    {"drop",
     [](C& c) {
         // The side corners are where straight lines from the tip touch the circle: (0.222,
         // -0.135) from its centre is 0.26 long and at right angles to the side, (0.222, 0.365).
         // Moving the tip or resizing the circle means working these out again, or a kink appears.
         const std::vector<V> top = {
             {0.5f, 0.12f}, {0.722f, 0.485f}, {0.5f, 0.62f}, {0.278f, 0.485f}};
         c.Fill(
             [&](V p) {
                 return std::min(C::Circle(p, {0.5f, 0.62f}, 0.26f), C::Polygon(p, top));
             },
             kWhite);
     }},
    // --- the rest ------------------------------------------------------------------------

    {"bag",
     [](C& c) {
         c.Fill(
             [](V p) {
                 // The upper half of a ring. The bag is painted next and, grown by 0.02, starts at
                 // y 0.32, so it covers the ends of the handle.
                 return std::max(C::Ring(p, {0.5f, 0.34f}, 0.15f, 0.05f), p.y - 0.34f);
             },
             Rgb(0.45f, 0.3f, 0.18f));
         const std::vector<V> body = {{0.2f, 0.34f}, {0.8f, 0.34f}, {0.86f, 0.9f}, {0.14f, 0.9f}};
         c.Fill([&](V p) { return C::Polygon(p, body) - 0.02f; }, Rgb(0.86f, 0.66f, 0.42f));
         // The bag's own shape again, cut off below y 0.42, so the darker band at the top has the
         // same slanting sides and rounded corners.
         c.Fill([&](V p) { return std::max(C::Polygon(p, body) - 0.02f, p.y - 0.42f); },
                Rgb(0.76f, 0.55f, 0.33f));
     }},
    {"car",
     [](C& c) {
         const glm::vec4 paint = Rgb(0.92f, 0.32f, 0.27f);
         const std::vector<V> cabin = {
             {0.22f, 0.48f}, {0.34f, 0.24f}, {0.68f, 0.24f}, {0.8f, 0.48f}};
         c.Fill(
             [&](V p) {
                 return std::min(C::Polygon(p, cabin) - 0.03f,
                                 C::Box(p, {0.06f, 0.46f}, {0.94f, 0.74f}, 0.1f));
             },
             paint);
         // The windows end at x 0.49 and 0.53, which leaves a strip of paint as the pillar between
         // them.
         const std::vector<V> w1 = {{0.3f, 0.46f}, {0.38f, 0.3f}, {0.49f, 0.3f}, {0.49f, 0.46f}};
         const std::vector<V> w2 = {{0.53f, 0.3f}, {0.64f, 0.3f}, {0.73f, 0.46f}, {0.53f, 0.46f}};
         c.Fill([&](V p) { return std::min(C::Polygon(p, w1), C::Polygon(p, w2)); },
                Rgb(0.72f, 0.89f, 0.98f));
         for (float x : {0.28f, 0.72f}) {
             // The centre is on the lower edge of the body at y 0.74, so half the wheel hangs
             // below it. The pale hub has to follow the dark tyre, which would cover it.
             c.Fill([&](V p) { return C::Circle(p, {x, 0.74f}, 0.13f); }, Rgb(0.18f, 0.18f, 0.22f));
             c.Fill([&](V p) { return C::Circle(p, {x, 0.74f}, 0.05f); }, Rgb(0.75f, 0.75f, 0.78f));
         }
         c.Fill([](V p) { return C::Circle(p, {0.9f, 0.56f}, 0.03f); }, Rgb(1.0f, 0.9f, 0.5f));
     }},
    {"hand",
     [](C& c) {
         auto hand = [](V p) {
             return std::min({C::Segment(p, {0.42f, 0.16f}, {0.42f, 0.55f}, 0.15f),
                              C::Box(p, {0.28f, 0.48f}, {0.76f, 0.9f}, 0.1f),
                              C::Segment(p, {0.55f, 0.44f}, {0.55f, 0.55f}, 0.13f),
                              C::Segment(p, {0.67f, 0.48f}, {0.67f, 0.58f}, 0.12f),
                              C::Segment(p, {0.31f, 0.7f}, {0.2f, 0.55f}, 0.13f)});
         };
         // The joined shape grown by 0.035 goes under the white one, so the dark line runs round
         // the outside of the whole hand and not between the fingers and the palm.
         c.Fill([&](V p) { return hand(p) - 0.035f; }, kInk);
         c.Fill(hand, kWhite);
     }},
    {"clock",
     [](C& c) {
         c.Fill(
             [](V p) {
                 return std::min({C::Ring(p, kMid, 0.37f, 0.09f),
                                  C::Segment(p, kMid, {0.5f, 0.28f}, 0.08f),
                                  C::Segment(p, kMid, {0.66f, 0.6f}, 0.08f)});
             },
             kWhite);
     }},
    {"gift",
     [](C& c) {
         c.Fill(
             [](V p) {
                 return C::Box(p, {0.16f, 0.44f}, {0.84f, 0.9f}, 0.04f);
             },
             Rgb(0.93f, 0.34f, 0.42f));
         c.Fill(
             [](V p) {
                 return C::Box(p, {0.1f, 0.32f}, {0.9f, 0.46f}, 0.04f);
             },
             Rgb(0.98f, 0.44f, 0.52f));
         c.Fill(
             [](V p) {
                 // One ribbon shape runs over both the lid and the box, so it is painted after
                 // them; the two rings and the circle form the bow above the lid.
                 return std::min({C::Box(p, {0.44f, 0.32f}, {0.56f, 0.9f}),
                                  C::Ring(p, {0.38f, 0.23f}, 0.085f, 0.05f),
                                  C::Ring(p, {0.62f, 0.23f}, 0.085f, 0.05f),
                                  C::Circle(p, {0.5f, 0.3f}, 0.05f)});
             },
             Rgb(1.0f, 0.84f, 0.3f));
     }},
    {"video",
     [](C& c) {
         c.Fill([](V p) { return C::Box(p, {0.1f, 0.25f}, {0.9f, 0.75f}, 0.12f); }, kWhite);
         const std::vector<V> tri = {{0.42f, 0.36f}, {0.42f, 0.64f}, {0.65f, 0.5f}};
         // Cut out rather than painted, so the triangle takes the colour of whatever is behind the
         // icon.
         c.Erase([&](V p) { return C::Polygon(p, tri); });
     }},
    {"music",
     [](C& c) {
         const std::vector<V> beam = {
             {0.355f, 0.2f}, {0.825f, 0.1f}, {0.825f, 0.24f}, {0.355f, 0.34f}};
         c.Fill(
             [&](V p) {
                 // Both stems end inside the slanting beam (y 0.26 and 0.16, where it spans about
                 // 0.20 to 0.34 and 0.11 to 0.25), so their ends do not stick out above it.
                 return std::min(
                     {C::Circle(p, {0.3f, 0.74f}, 0.11f), C::Circle(p, {0.7f, 0.66f}, 0.11f),
                      C::Segment(p, {0.375f, 0.74f}, {0.375f, 0.26f}, 0.07f),
                      C::Segment(p, {0.775f, 0.66f}, {0.775f, 0.16f}, 0.07f), C::Polygon(p, beam)});
             },
             kWhite);
     }},
    {"slash",
     [](C& c) {
         c.Fill([](V p) { return C::Segment(p, {0.2f, 0.8f}, {0.8f, 0.2f}, 0.1f); }, kWhite);
     }},
    {"sound",
     [](C& c) {
         const std::vector<V> cone = {
             {0.28f, 0.38f}, {0.52f, 0.18f}, {0.52f, 0.82f}, {0.28f, 0.62f}};
         c.Fill(
             [&](V p) {
                 float d = std::min(C::Box(p, {0.12f, 0.38f}, {0.32f, 0.62f}, 0.03f),
                                    C::Polygon(p, cone));
                 // Negative in a wedge that opens to the right from (0.52, 0.5), where the height
                 // off the middle is less than 1.2 times the distance along it. The factor 0.64 is
                 // 1 / sqrt(1 + 1.2 * 1.2), which turns the value into a true distance. The max
                 // with each ring leaves two arcs in front of the cone.
                 const float wedge = (std::abs(p.y - 0.5f) - (p.x - 0.52f) * 1.2f) * 0.64f;
                 for (float r : {0.2f, 0.33f})
                     d = std::min(d, std::max(C::Ring(p, {0.52f, 0.5f}, r, 0.07f), wedge));
                 return d;
             },
             kWhite);
     }},
};

void Missing(IconCanvas& c) {
    c.Fill(
        [](V p) {
            return C::Box(p, {0.12f, 0.12f}, {0.88f, 0.88f}, 0.16f);
        },
        Rgb(0.62f, 0.62f, 0.66f));
}
}  // namespace

// --- the atlas ---------------------------------------------------------------------------

const std::vector<std::string>& IconAtlas::Names() {
    // Built on the first call and shared from then on, so the returned reference stays valid. The
    // missing mark is not in the list.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Icon& icon : kIcons) out.emplace_back(icon.name);
        return out;
    }();
    return names;
}

// The parameter hides the member of the same name, so the body writes this->cellSize to get the
// size after the minimum of 8 is applied.
IconAtlas::IconAtlas(int cellSize) : cellSize(std::max(cellSize, 8)) {
    const int count = static_cast<int>(std::size(kIcons)) + 1;  // + the missing-icon cell
    // Rounds up, so that a partly filled last row still counts: 17 cells in 8 columns would give
    // (17 + 7) / 8 = 3 rows.
    const int rows = (count + kColumns - 1) / kColumns;
    width = kColumns * this->cellSize;
    // The height of the full atlas, fixed before anything is painted. Texture coordinates are
    // divided by it, so the ones already handed out stay right while the pixel buffer grows.
    height = rows * this->cellSize;
    int index = 0;
    for (const Icon& icon : kIcons) cells[icon.name] = {index++, glm::vec4(0.0f), false};
    // By now index is one past the last icon, which makes Paint draw the missing mark. Being
    // painted first, it takes the first cell.
    missingUv = Paint(index);
}

glm::ivec2 IconAtlas::CellOrigin(int cell) const {
    return {(cell % kColumns) * cellSize, (cell / kColumns) * cellSize};
}

// Draws one icon on a canvas of its own, copies it into the next free cell and returns that cell's
// texture coordinates. Each call uses up a cell, so an icon must be painted only once for the
// cells to fit the planned height; Find sees to that with its painted flag.
glm::vec4 IconAtlas::Paint(int icon) {
    const int iconCount = static_cast<int>(std::size(kIcons));
    IconCanvas canvas(cellSize);
    if (icon < iconCount) {
        kIcons[static_cast<std::size_t>(icon)].paint(canvas);
    } else {
        Missing(canvas);
    }
    // Cells are handed out in the order icons are first used, so the ones a run needs sit in
    // the top rows and only those rows take memory, here and in the texture.
    const int cell = painted++;
    const glm::ivec2 origin = CellOrigin(cell);
    usedHeight = std::max(usedHeight, origin.y + cellSize);
    // Rows are stored one after another at a fixed width, so growing the buffer adds rows at the
    // end and leaves painted cells where they are. New bytes are zero, which is fully transparent.
    // The buffer may move in memory, so a pointer to the pixels taken earlier must not be kept.
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(usedHeight) * 4, 0);
    for (int y = 0; y < cellSize; ++y) {
        for (int x = 0; x < cellSize; ++x) {
            // Clamped because the cast to a byte would wrap: 1.01 would become 258 and be stored
            // as 2.
            const glm::vec4 px = glm::clamp(canvas.At(x, y), 0.0f, 1.0f);
            const std::size_t o =
                static_cast<std::size_t>(((origin.y + y) * width + origin.x + x) * 4);
            for (int k = 0; k < 4; ++k)
                pixels[o + static_cast<std::size_t>(k)] =
                    static_cast<std::uint8_t>(std::lround(px[k] * 255.0f));
        }
    }
    // Records the cell, not the icon's index; the two differ because cells follow the order of
    // first use.
    dirty.push_back(cell);
    // Half a texel in from the cell edge so filtering never reaches the neighbour.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    return glm::vec4((static_cast<float>(origin.x) + 0.5f) / w,
                     (static_cast<float>(origin.y) + 0.5f) / h,
                     (static_cast<float>(origin.x + cellSize) - 0.5f) / w,
                     (static_cast<float>(origin.y + cellSize) - 0.5f) / h);
}

// For an unknown name uv is left untouched, so the caller has to check the result before using it.
// The first successful lookup of a name paints it, which changes the pixels and the dirty list;
// later ones only read the stored coordinates.
bool IconAtlas::Find(const std::string& name, glm::vec4& uv) {
    const auto it = cells.find(name);
    if (it == cells.end()) return false;
    if (!it->second.painted) {
        it->second.uv = Paint(it->second.icon);
        it->second.painted = true;
    }
    uv = it->second.uv;
    return true;
}
