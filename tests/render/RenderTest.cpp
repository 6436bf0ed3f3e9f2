// Pixel tests: small frames rendered offscreen (EGL, no display) and read back.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "OffscreenGL.h"
#include "engine/core/Log.h"
#include "render/IconAtlas.h"
#include "render/Renderer.h"
#include "render/Window.h"

namespace {
// The window is square, so the projection can use an aspect of 1 and the same factor turns clip
// coordinates into pixels on both axes.
constexpr int kSize = 200;
// Background of most tests, about (135, 199, 235) in 8-bit values. Its green is far above half its
// red, so a bare background pixel cannot pass RedDominant.
const glm::vec4 kSky{0.53f, 0.78f, 0.92f, 1.0f};

struct Rgb {
    int r, g, b;
};

// Pixels count from the top-left corner with y down, the same way as UI rects, so tests can sample
// with rect coordinates directly.
Rgb Pixel(const ScreenImage& img, int x, int y) {
    const glm::u8vec4 p = img.At(x, y);
    return {p.r, p.g, p.b};
}

// Compares in 8-bit steps after rounding the wanted colour, and each channel must pass by itself.
// A wanted 0.53 becomes 135, so 132 to 138 is accepted; alpha is ignored.
bool Near(Rgb p, glm::vec4 c, int tolerance = 3) {
    return std::abs(p.r - static_cast<int>(std::lround(c.r * 255))) <= tolerance &&
           std::abs(p.g - static_cast<int>(std::lround(c.g * 255))) <= tolerance &&
           std::abs(p.b - static_cast<int>(std::lround(c.b * 255))) <= tolerance;
}

// Judges the hue and not an exact colour, because lighting changes the shade of a red mesh. With
// red at 200, green and blue must both be below 100; a red of 120 or less counts as too dark to
// tell.
bool RedDominant(Rgb p) {
    return p.r > 120 && p.g < p.r / 2 && p.b < p.r / 2;
}

// Weighted brightness on the 0 to 255 scale. The weights add up to 1, so white gives 255 and
// thresholds such as 128 read as half brightness.
float Luma(Rgb p) {
    return 0.3f * static_cast<float>(p.r) + 0.59f * static_cast<float>(p.g) +
           0.11f * static_cast<float>(p.b);
}

std::string PrintRgb(Rgb p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

class RenderTest : public OffscreenSuite<kSize, kSize> {
protected:
    // Hides the base class's static function of the same name, and GoogleTest calls just this one,
    // so the base version has to be called by hand or the suite's shared setup would not run.
    static void SetUpTestSuite() {
        Log::SetConsoleEnabled(false);
        OffscreenSuite::SetUpTestSuite();
    }
    void SetUp() override {
        OffscreenSuite::SetUp();
        // A skip inside the base SetUp returns from that function alone, so it has to be tested
        // again here before going on.
        if (IsSkipped()) return;
        frame.width = kSize;
        frame.height = kSize;
        // The default view looks slightly down at (0, 0.5, 0), so a mesh centred there lands on
        // the middle pixel. Tests that move the camera must set the view and the position
        // together, since the frame carries them separately.
        frame.camera.view =
            glm::lookAt(glm::vec3(0, 2, 6), glm::vec3(0, 0.5f, 0), glm::vec3(0, 1, 0));
        frame.camera.projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f);
        frame.camera.position = {0, 2, 6};
        frame.camera.clearColor = kSky;
    }

    // Draws the frame as it stands and reads it back. The checks are EXPECT because ASSERT cannot
    // be used in a function that returns a value. The counters in LastFrame() belong to the latest
    // draw, so tests read them after this call.
    ScreenImage Render() {
        renderer->Draw(frame);
        ScreenImage img;
        EXPECT_TRUE(renderer->ReadPixels(img));
        EXPECT_EQ(img.width, kSize);
        EXPECT_EQ(img.height, kSize);
        return img;
    }

    static MeshDraw Box(glm::vec3 at, glm::vec3 scale, glm::vec4 color, int layer = 0) {
        MeshDraw m;
        m.shape = MeshShape::Box;
        // The scale applies first, about the mesh's own centre, and then the move, so `at` is the
        // centre and `scale` the full size. A box at y = 0.5 with scale 1.5 reaches from y = -0.25
        // to 1.25.
        m.world = glm::scale(glm::translate(glm::mat4(1.0f), at), scale);
        m.color = color;
        m.layer = layer;
        return m;
    }

    static UIDraw Rect(glm::vec4 rect, glm::vec4 color) {
        UIDraw d;
        d.kind = UIDrawKind::Rect;
        d.rect = rect;
        // A negative clip size means no clipping. Zero would not do as a default, because a
        // zero-sized clip hides the element.
        d.clip = {0, 0, -1, -1};
        d.color = color;
        return d;
    }
    static UIDraw Label(glm::vec4 rect, const char* text, float fontSize, glm::vec4 color) {
        UIDraw d = Rect(rect, color);
        d.kind = UIDrawKind::Text;
        d.text = text;
        d.fontSize = fontSize;
        return d;
    }

    // GoogleTest builds a new fixture for each test, so the frame starts fresh, while the renderer
    // may still hold state from an earlier test, such as its shadow map.
    RenderFrame frame;
};

TEST_F(RenderTest, RedBoxShowsWhereTheCameraLooksAndSkyElsewhere) {
    frame.meshes.push_back(Box({0, 0.5f, 0}, glm::vec3(1.5f), {0.9f, 0.1f, 0.1f, 1}));
    const ScreenImage img = Render();
    const Rgb centre = Pixel(img, kSize / 2, kSize / 2);
    EXPECT_TRUE(RedDominant(centre)) << PrintRgb(centre);
    // The corners are sampled one pixel in from the edge. The box is about 6 units away and covers
    // just the middle of the view, so all four must show the clear colour.
    for (auto [x, y] : {std::pair{1, 1}, {kSize - 2, 1}, {1, kSize - 2}, {kSize - 2, kSize - 2}})
        EXPECT_TRUE(Near(Pixel(img, x, y), kSky))
            << x << "," << y << ": " << PrintRgb(Pixel(img, x, y));
}

TEST_F(RenderTest, CullingMaskDecidesWhichLayersAreDrawn) {
    struct Case {
        int layer;
        std::uint32_t mask;
        bool drawn;
    };
    // Bit n of the mask switches layer n. Layer 31 checks the top bit, and layer 40 lies past the
    // mask's 32 bits, where a plain shift would be undefined, so even a full mask must not draw
    // it.
    const Case cases[] = {
        {0, 0xffffffffu, true}, {5, ~(1u << 5), false}, {5, 1u << 5, true},
        {3, 0u, false},         {31, 1u << 31, true},   {40, 0xffffffffu, false},  // no such layer
    };
    for (const Case& c : cases) {
        frame.meshes = {Box({0, 0.5f, 0}, glm::vec3(1.5f), {0.9f, 0.1f, 0.1f, 1}, c.layer)};
        frame.camera.cullingMask = c.mask;
        const Rgb centre = Pixel(Render(), kSize / 2, kSize / 2);
        EXPECT_EQ(RedDominant(centre), c.drawn) << "layer " << c.layer << " mask " << c.mask;
        // The counter is checked as well as the pixel, so a masked mesh has to be left out of the
        // draw and not just be invisible.
        EXPECT_EQ(renderer->LastFrame().meshes, c.drawn ? 1 : 0);
    }
}

TEST_F(RenderTest, ManyMeshesShareAFewInstancedDrawCalls) {
    // A grid of ten by ten boxes, all inside the view so that none is culled from the count. Box
    // 57 has column 7 and row 5, which puts it at x = 0.4 * 7 - 1.8 = 1.0 and z = 0.4 * 5 - 3.0 =
    // -1.0.
    for (int i = 0; i < 100; ++i)
        frame.meshes.push_back(Box({0.4f * (i % 10) - 1.8f, 0.2f, 0.4f * (i / 10) - 3.0f},
                                   glm::vec3(0.3f), {0.8f, 0.6f, 0.3f, 1}));
    MeshDraw sphere = Box({0, 1, 0}, glm::vec3(0.5f), {1, 1, 1, 1});
    sphere.shape = MeshShape::Sphere;
    frame.meshes.push_back(sphere);
    Render();
    const DrawCounters& c = renderer->LastFrame();
    EXPECT_EQ(c.meshes, 101);
    // Boxes and spheres, each once into the shadow map and once lit.
    EXPECT_EQ(c.drawCalls, 4);
    // A box has 12 triangles, so 100 of them in two passes make 2400. The comparison is strict
    // because the sphere's triangles come on top.
    EXPECT_GT(c.triangles, 2 * 100 * 12);
}

// Draws go nearest first, but two faces in one plane are settled by drawing order (the later
// wins the depth test's tie), so the scene's order must still decide: here the slab comes
// later in the scene yet reaches nearer the camera than the box it lies on.
TEST_F(RenderTest, CoplanarFacesShowTheLaterMeshWhateverTheirDepthOrder) {
    frame.camera.view = glm::lookAt(glm::vec3(0, 5, 4), glm::vec3(0, 1, -0.5f), glm::vec3(0, 1, 0));
    frame.camera.position = {0, 5, 4};
    const glm::vec4 red{0.9f, 0.1f, 0.1f, 1}, white{0.95f, 0.95f, 0.95f, 1};
    struct Case {
        const char* what;
        bool slabLater;
    };
    for (const Case& c : {Case{"slab after the box", true}, Case{"slab before the box", false}}) {
        // Both tops at y = 1; the wide slab's bounding sphere starts nearer than the box's.
        const MeshDraw box = Box({0, 0.5f, -1}, glm::vec3(1), red);
        // The slab's centre is about 5.7 from the camera and its bounding radius about 1.3, so it
        // starts near 4.3; the box starts near 5.9. Sorting by distance therefore gives the same
        // order in both cases, and just the scene order differs.
        const MeshDraw slab = Box({0, 0.99f, 0}, {1.9f, 0.02f, 1.9f}, white);
        frame.meshes = c.slabLater ? std::vector{box, slab} : std::vector{slab, box};
        const ScreenImage img = Render();
        const glm::mat4 vp = frame.camera.projection * frame.camera.view;
        int slabShown = 0, samples = 0;
        // The tops overlap for x from -0.5 to 0.5 and z from -0.95 to -0.5. The samples keep at
        // least 0.05 away from those edges, so each one falls on the shared face.
        for (float x = -0.35f; x <= 0.35f; x += 0.1f)
            for (float z = -0.9f; z <= -0.6f; z += 0.1f) {
                const glm::vec4 p = vp * glm::vec4(x, 1.0f, z, 1.0f);
                const int px = static_cast<int>((p.x / p.w * 0.5f + 0.5f) * kSize);
                // Clip space has y up and the picture has y down, hence the minus. A y of 0.5
                // after the division by w gives (0.5 - 0.25) * 200 = row 50.
                const int py = static_cast<int>((0.5f - p.y / p.w * 0.5f) * kSize);
                const Rgb seen = Pixel(img, px, py);
                // Counted instead of assumed, because adding 0.1f repeatedly gathers rounding
                // error and may drop the last step of a loop.
                ++samples;
                if (!RedDominant(seen)) ++slabShown;
            }
        // The later mesh wins on (nearly) every pixel of the shared face.
        if (c.slabLater)
            EXPECT_GE(slabShown, samples * 9 / 10) << c.what << ": " << slabShown << "/" << samples;
        else
            EXPECT_LE(slabShown, samples / 10) << c.what << ": " << slabShown << "/" << samples;
    }
}

TEST_F(RenderTest, BoxCastsAShadowAwayFromTheLight) {
    MeshDraw ground = Box({0, 0, 0}, {20, 1, 20}, {0.9f, 0.9f, 0.85f, 1});
    // The helper fills in the transform and colour, then the shape is swapped. A plane has no
    // thickness, so this ground lies exactly at y = 0, where the sample points are taken.
    ground.shape = MeshShape::Plane;
    frame.meshes.push_back(ground);
    frame.meshes.push_back(Box({0, 1.0f, 0}, glm::vec3(1.0f), {0.9f, 0.2f, 0.2f, 1}));
    // Light travelling towards +x: the shadow falls on the ground to the right of the box.
    frame.lightDirection = glm::normalize(glm::vec3(1.0f, -1.0f, 0.0f));
    frame.camera.view = glm::lookAt(glm::vec3(0, 6, 6), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    frame.camera.position = {0, 6, 6};
    const ScreenImage img = Render();
    const glm::mat4 vp = frame.camera.projection * frame.camera.view;
    auto groundPixel = [&](float x) {
        const glm::vec4 c = vp * glm::vec4(x, 0.0f, 0.0f, 1.0f);
        const int px = static_cast<int>((c.x / c.w * 0.5f + 0.5f) * kSize);
        const int py = static_cast<int>((0.5f - c.y / c.w * 0.5f) * kSize);
        return Pixel(img, px, py);
    };
    // The light falls at 45 degrees, so a point at height h throws its shadow h to the right. The
    // box spans x from -0.5 to 0.5 and y from 0.5 to 1.5, which shades the ground from x = 0 to x
    // = 2: 1.3 is inside and -1.6 is well clear.
    const Rgb shadowed = groundPixel(1.3f);
    const Rgb lit = groundPixel(-1.6f);
    EXPECT_LT(Luma(shadowed), 0.8f * Luma(lit)) << PrintRgb(shadowed) << " vs " << PrintRgb(lit);
    EXPECT_GT(Luma(shadowed), 40.0f) << "ambient keeps shadows from going black";
}

TEST_F(RenderTest, OffscreenMeshesAreSkippedButStillCastShadowsIntoView) {
    MeshDraw ground = Box({0, 0, 0}, {30, 1, 30}, {0.9f, 0.9f, 0.85f, 1});
    ground.shape = MeshShape::Plane;
    frame.meshes.push_back(ground);
    // A tower left of what the camera sees; light travelling to +x lays its shadow into view.
    frame.meshes.push_back(Box({-10, 4, 0}, {1, 8, 1}, {0.2f, 0.6f, 0.3f, 1}));
    frame.meshes.push_back(Box({0, 0, 30}, glm::vec3(1), {1, 0, 0, 1}));  // behind the camera
    frame.lightDirection = glm::normalize(glm::vec3(1.0f, -1.0f, 0.0f));
    frame.camera.position = {0, 10, 0};
    // Looking straight down makes the usual (0, 1, 0) up vector parallel to the view direction,
    // and lookAt would break down. With -z as up, world +x runs to the right on screen.
    frame.camera.view = glm::lookAt(glm::vec3(0, 10, 0), glm::vec3(0), glm::vec3(0, 0, -1));
    const ScreenImage img = Render();
    // Just the ground is counted as drawn. The tower is left out of the lit pass yet still has to
    // reach the shadow pass, so culling by the camera must not be applied to casters.
    EXPECT_EQ(renderer->LastFrame().meshes, 1);
    // x = -3 is in the tower's shadow, x = +3 in the sun; screen x runs along world x here.
    const Rgb shadowed = Pixel(img, kSize / 2 - 52, kSize / 2);
    const Rgb lit = Pixel(img, kSize / 2 + 52, kSize / 2);
    EXPECT_LT(Luma(shadowed), 0.8f * Luma(lit)) << PrintRgb(shadowed) << " vs " << PrintRgb(lit);
}

TEST_F(RenderTest, StillShadowsAreDrawnOnceAndRedrawnOnlyWhenTheirCauseChanges) {
    // Wider than the shadowed part of the view, so the view decides the map's fit.
    MeshDraw ground = Box({0, 0, 0}, {80, 1, 80}, {0.9f, 0.9f, 0.85f, 1});
    ground.shape = MeshShape::Plane;
    // The flag puts a mesh among the still casters, whose shadow map is kept between frames. The
    // car added later does not set it.
    ground.isStatic = true;
    MeshDraw box = Box({0, 1.0f, 0}, glm::vec3(1.0f), {0.9f, 0.2f, 0.2f, 1});
    box.isStatic = true;
    frame.meshes = {ground, box};
    frame.lightDirection = glm::normalize(glm::vec3(1.0f, -1.0f, 0.0f));
    frame.camera.view = glm::lookAt(glm::vec3(0, 6, 6), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    frame.camera.position = {0, 6, 6};
    auto groundLuma = [&](const ScreenImage& img, float x, float z) {
        const glm::vec4 c = frame.camera.projection * frame.camera.view * glm::vec4(x, 0, z, 1);
        return Luma(Pixel(img, static_cast<int>((c.x / c.w * 0.5f + 0.5f) * kSize),
                          static_cast<int>((0.5f - c.y / c.w * 0.5f) * kSize)));
    };
    // Each call draws a whole frame and returns how many maps that frame had to redraw. The call
    // itself brings the kept map up to date, so a second call with no change in between must give
    // 0.
    auto redrawn = [&] {
        Render();
        return renderer->LastFrame().shadowMapsDrawn;
    };
    redrawn();  // whatever an earlier test left in the map
    EXPECT_EQ(redrawn(), 0) << "nothing changed";
    ScreenImage img = Render();
    EXPECT_EQ(renderer->LastFrame().shadowMapsDrawn, 0);
    EXPECT_LT(groundLuma(img, 1.3f, 0), 0.8f * groundLuma(img, -1.6f, 0))
        << "the kept map still shadows the ground";

    // A moving box elsewhere casts from its own map and leaves the still one alone.
    MeshDraw car = Box({-2.0f, 0.6f, 1.5f}, glm::vec3(0.8f), {0.2f, 0.3f, 0.9f, 1});
    frame.meshes.push_back(car);
    for (int i = 0; i < 3; ++i) {
        // glm::translate multiplies on the right, so the step is scaled by the box: 0.05 becomes
        // 0.05 * 0.8 = 0.04 world units a frame.
        frame.meshes[2].world = glm::translate(frame.meshes[2].world, glm::vec3(0.05f, 0, 0));
        EXPECT_EQ(redrawn(), 0) << "moving frame " << i;
    }
    img = Render();
    // The last matrix column holds the world position, so the samples follow the car. Its shadow
    // runs from 0.2 left of its centre to 1.4 right of it, which puts +0.9 in shade and -1.0 in
    // light.
    const float carX = frame.meshes[2].world[3].x;
    EXPECT_LT(groundLuma(img, carX + 0.9f, 1.5f), 0.8f * groundLuma(img, carX - 1.0f, 1.5f))
        << "the moving box's shadow";
    frame.meshes.pop_back();
    EXPECT_EQ(redrawn(), 0) << "a moving caster leaving";
    // The fit sits on a grid: a camera drifting a hair keeps the map.
    frame.camera.position = {0.01f, 6, 6};
    // The eye and the target shift by the same 0.01, so the view slides without turning.
    frame.camera.view =
        glm::lookAt(frame.camera.position, glm::vec3(0.01f, 0, 0), glm::vec3(0, 1, 0));
    EXPECT_EQ(redrawn(), 0) << "a camera drifting a hair";

    struct Change {
        const char* what;
        void (*apply)(RenderFrame&);
    };
    // The changes build on each other in one frame, so their order matters. Index 1 is the still
    // box throughout, since the car has been popped already, and its removal must come last
    // because the earlier entries write to it.
    const Change changes[] = {
        {"a still caster moved",
         [](RenderFrame& f) {
             f.meshes[1].world = glm::translate(f.meshes[1].world, {0.1f, 0, 0});
         }},
        {"the light turned",
         [](RenderFrame& f) { f.lightDirection = glm::normalize(glm::vec3(1, -1.2f, 0.1f)); }},
        {"the camera turned to another part of the scene, and the map's fit with it",
         [](RenderFrame& f) {
             f.camera.position = {4, 5, 2};
             f.camera.view =
                 glm::lookAt(f.camera.position, glm::vec3(5, 0, -4), glm::vec3(0, 1, 0));
         }},
        {"a still caster turned see-through", [](RenderFrame& f) { f.meshes[1].color.a = 0.3f; }},
        {"a still caster came back", [](RenderFrame& f) { f.meshes[1].color.a = 1.0f; }},
        {"a still caster was removed", [](RenderFrame& f) { f.meshes.pop_back(); }},
    };
    for (const Change& c : changes) {
        c.apply(frame);
        // Exactly one redraw per change: 0 would leave a stale shadow on screen, and a redraw in
        // the following frame would mean the map is not being kept.
        EXPECT_EQ(redrawn(), 1) << c.what;
        EXPECT_EQ(redrawn(), 0) << c.what << ", then nothing more";
    }
}

TEST_F(RenderTest, HorizontalAndVerticalFillCoverTheirShareFromTheOrigin) {
    struct Case {
        FillMethod method;
        int origin;
        glm::ivec2 filled, empty;  // sample points, rect is (40,40)-(160,100)
    };
    // Origin 0 starts at the left or the bottom, origin 1 at the right or the top. Half of the
    // rect ends at x = 100 or y = 70, so each sample lies 20 pixels from the dividing line. A
    // vertical fill from origin 0 covers y from 70 to 100, which holds 90 and not 50.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, {60, 70}, {140, 70}},
        {FillMethod::Horizontal, 1, {140, 70}, {60, 70}},
        {FillMethod::Vertical, 0, {100, 90}, {100, 50}},
        {FillMethod::Vertical, 1, {100, 50}, {100, 90}},
    };
    for (const Case& c : cases) {
        UIDraw r = Rect({40, 40, 120, 60}, {1, 0, 0, 1});
        r.fill = c.method;
        r.fillAmount = 0.5f;
        r.fillOrigin = c.origin;
        frame.ui = {r};
        const ScreenImage img = Render();
        EXPECT_TRUE(RedDominant(Pixel(img, c.filled.x, c.filled.y)))
            << static_cast<int>(c.method) << "/" << c.origin;
        EXPECT_TRUE(Near(Pixel(img, c.empty.x, c.empty.y), kSky))
            << static_cast<int>(c.method) << "/" << c.origin;
    }
}

TEST_F(RenderTest, HorizontalHalfFillCoversExactlyTheLeftHalf) {
    UIDraw r = Rect({40, 40, 120, 60}, {1, 0, 0, 1});
    r.fill = FillMethod::Horizontal;
    r.fillAmount = 0.5f;
    frame.ui = {r};
    const ScreenImage img = Render();
    int left = 0, right = 0;
    // Two rows are left out at the top and the bottom, which leaves 56. The columns have no such
    // margin, so the left edge and the cut at x = 100 must both be exact to the pixel, with no
    // blended column.
    for (int y = 42; y < 98; ++y) {
        for (int x = 40; x < 100; ++x) left += RedDominant(Pixel(img, x, y));
        for (int x = 100; x < 160; ++x) right += RedDominant(Pixel(img, x, y));
    }
    EXPECT_EQ(left, 60 * 56);
    EXPECT_EQ(right, 0);
}

TEST_F(RenderTest, RadialQuarterFillCoversOneQuadrant) {
    struct Case {
        int origin;
        bool clockwise;
        glm::ivec2 quadrant;  // sign of the filled quadrant on screen, y down
    };
    const Case cases[] = {
        {2, true, {1, -1}},    // from the top, clockwise: top-right
        {2, false, {-1, -1}},  // from the top, counter-clockwise: top-left
        {0, true, {-1, 1}},    // from the bottom, clockwise: bottom-left
        {1, true, {1, 1}},     // from the right, clockwise: bottom-right
        {3, true, {-1, -1}},   // from the left, clockwise: top-left
    };
    for (const Case& c : cases) {
        UIDraw r = Rect({50, 50, 100, 100}, {1, 0, 0, 1});
        r.fill = FillMethod::Radial360;
        // A quarter is 90 degrees, and each origin lies on an axis, so the filled wedge matches
        // one quadrant exactly. A wrong start or direction would fill a different one.
        r.fillAmount = 0.25f;
        r.fillOrigin = c.origin;
        r.fillClockwise = c.clockwise;
        frame.ui = {r};
        const ScreenImage img = Render();
        for (int sx : {-1, 1}) {
            for (int sy : {-1, 1}) {
                // Samples the middle of each quadrant around the centre (100, 100). For {1, -1}
                // that is (125, 75), the upper right.
                const Rgb p = Pixel(img, 100 + sx * 25, 100 + sy * 25);
                const bool expected = sx == c.quadrant.x && sy == c.quadrant.y;
                EXPECT_EQ(RedDominant(p), expected)
                    << "origin " << c.origin << (c.clockwise ? " cw" : " ccw") << " at " << sx
                    << "," << sy;
            }
        }
    }
}

TEST_F(RenderTest, ClipRectCutsARect) {
    UIDraw r = Rect({20, 20, 160, 160}, {1, 0, 0, 1});
    // The clip is given as x, y, width and height, so it ends at 20 + 80 = 100. Column 99 is the
    // last one drawn and column 100 is already background.
    r.clip = {20, 20, 80, 160};
    UIDraw gone = Rect({120, 20, 40, 40}, {1, 0, 0, 1});
    gone.clip = {0, 0, 0, 0};  // a zero-sized clip hides everything
    frame.ui = {r, gone};
    const ScreenImage img = Render();
    EXPECT_TRUE(RedDominant(Pixel(img, 60, 100)));
    EXPECT_TRUE(RedDominant(Pixel(img, 99, 100)));
    EXPECT_TRUE(Near(Pixel(img, 100, 100), kSky));
    // This point lies inside both rects, so it shows the background just when the first is cut at
    // its clip and the second is hidden altogether.
    EXPECT_TRUE(Near(Pixel(img, 140, 40), kSky));
}

TEST_F(RenderTest, RoundedCornersLeaveTheCornerEmptyAndLaterElementsDrawOnTop) {
    UIDraw r = Rect({40, 40, 120, 120}, {1, 0, 0, 1});
    r.cornerRadius = 30.0f;
    UIDraw top = Rect({90, 90, 20, 20}, {0, 0, 1, 1});
    frame.ui = {r, top};
    const ScreenImage img = Render();
    // The corner arc is centred at (70, 70) with radius 30. Pixel (42, 42) is about 39.6 from it,
    // so it stays empty, while (60, 60) is about 14 away and is filled.
    EXPECT_TRUE(Near(Pixel(img, 42, 42), kSky));
    EXPECT_TRUE(RedDominant(Pixel(img, 42, 100)));  // straight edge stays full
    EXPECT_TRUE(RedDominant(Pixel(img, 60, 60)));   // inside the arc
    EXPECT_TRUE(Near(Pixel(img, 100, 100), {0, 0, 1, 1}));
}

TEST_F(RenderTest, TextDrawsDarkPixelsInsideItsRectOnly) {
    frame.camera.clearColor = {1, 1, 1, 1};
    UIDraw t = Label({30, 70, 140, 60}, "Hello carhop", 20.0f, {0, 0, 0, 1});
    // The corner alignments push the text against opposite edges of its rect, where a wrong offset
    // would be the first to spill over.
    for (TextAlign align : {TextAlign::UpperLeft, TextAlign::MiddleCenter, TextAlign::LowerRight}) {
        t.align = align;
        frame.ui = {t};
        const ScreenImage img = Render();
        int inside = 0, outside = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const bool dark = Luma(Pixel(img, x, y)) < 128.0f;
                const bool in = x >= 30 && x < 170 && y >= 70 && y < 130;
                (in ? inside : outside) += dark;
            }
        }
        EXPECT_GT(inside, 100) << static_cast<int>(align);
        EXPECT_EQ(outside, 0) << static_cast<int>(align);
    }
}

TEST_F(RenderTest, IconsAreTintedAndUnknownOnesDrawAPlaceholderLoggedOnce) {
    // The capture has to exist before the first draw, because the message about the unknown icon
    // is expected a single time.
    LogCapture log;
    frame.camera.clearColor = {0, 0, 0, 1};
    UIDraw circle = Rect({20, 20, 60, 60}, {0, 1, 0, 1});
    circle.icon = "circle";
    UIDraw unknown = Rect({120, 120, 60, 60}, {1, 1, 1, 1});
    unknown.icon = "no_such_icon";
    frame.ui = {circle, unknown};
    // Draws the unknown icon once before the frame that is examined, so the count of 1 at the end
    // proves that the second draw did not log again.
    Render();
    const ScreenImage img = Render();
    const Rgb c = Pixel(img, 50, 50);
    EXPECT_GT(c.g, 230);
    EXPECT_LT(c.r, 20);
    EXPECT_TRUE(Near(Pixel(img, 22, 22), {0, 0, 0, 1}));  // outside the circle
    const Rgb placeholder = Pixel(img, 150, 150);
    EXPECT_GT(placeholder.r, 100);
    // Red and green nearly equal show a neutral placeholder under the white tint.
    EXPECT_NEAR(placeholder.r, placeholder.g, 8);
    EXPECT_EQ(log.Count("no_such_icon"), 1);
}

// The icon and glyph textures start small and grow as more is painted and baked; what was
// drawn before must look the same after (the texture coordinates follow the growth).
TEST_F(RenderTest, IconsAndTextLookTheSameAfterTheirTexturesGrow) {
    frame.camera.clearColor = {0, 0, 0, 1};
    UIDraw coin = Rect({10, 10, 80, 80}, {1, 1, 1, 1});
    coin.icon = "coin";
    const UIDraw label = Label({10, 110, 180, 60}, "Carhop 42", 28.0f, {1, 1, 1, 1});
    frame.ui = {coin, label};
    // This first draw gets the icon and glyphs into their textures, so the picture kept for
    // comparison comes from a frame that found them there.
    Render();
    const ScreenImage before = Render();

    // Every icon, and large glyphs enough to fill many rows of the glyph atlas.
    RenderFrame fill = frame;
    fill.ui.clear();
    for (const std::string& name : IconAtlas::Names()) {
        UIDraw d = Rect({0, 0, 20, 20}, {1, 1, 1, 1});
        d.icon = name;
        fill.ui.push_back(d);
    }
    for (float size : {96.0f, 128.0f, 160.0f}) {
        UIDraw big = label;
        // Far wider than the window but starting inside it, so the label is not skipped as
        // offscreen and its text still goes through the glyph atlas.
        big.rect = {0, 0, 2000, 400};
        big.wrap = false;
        big.fontSize = size;
        big.text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        fill.ui.push_back(big);
    }
    // Drawn without reading back, since this frame just has to make the textures grow.
    renderer->Draw(fill);

    Render();
    const ScreenImage after = Render();
    int differ = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Rgb a = Pixel(before, x, y), b = Pixel(after, x, y);
            // Each pixel counts once if a channel moved by more than 2 steps, which leaves room
            // for slight filtering differences at the new texture size.
            differ += std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2;
        }
    EXPECT_EQ(differ, 0);
    // Two blank pictures would also be equal, so this makes sure that something was drawn.
    EXPECT_GT(Luma(Pixel(after, 50, 50)), 60.0f) << "the coin shows";
}

TEST_F(RenderTest, ScreenshotIsAnUprightPng) {
    frame.ui = {Rect({0, 0, 50, 50}, {1, 0, 0, 1})};
    Render();
    const auto path = std::filesystem::temp_directory_path() / "carhop_render_test_shot.png";
    ASSERT_TRUE(renderer->SaveScreenshot(path.string()));
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, kSize);
    EXPECT_EQ(h, kSize);
    const Rgb topLeft{data[0], data[1], data[2]};
    // Index of the last pixel's first byte: (200 * 200 - 1) * 3 = 119997. It relies on the load
    // above asking for 3 channels whatever the file holds.
    const std::size_t last = (static_cast<std::size_t>(kSize) * kSize - 1) * 3;
    const Rgb bottomRight{data[last], data[last + 1], data[last + 2]};
    stbi_image_free(data);
    std::filesystem::remove(path);
    // OpenGL reads rows from the bottom up. If the writer did not turn them over, the red square
    // would be at the bottom left and this corner would show sky.
    EXPECT_TRUE(RedDominant(topLeft)) << PrintRgb(topLeft);
    EXPECT_TRUE(Near(bottomRight, kSky)) << PrintRgb(bottomRight);
    // A folder that does not exist must be reported through the return value.
    EXPECT_FALSE(renderer->SaveScreenshot("/nonexistent-dir/shot.png"));
}

TEST_F(RenderTest, UIWhollyOutsideTheWindowIsNotDrawn) {
    const float k = static_cast<float>(kSize);
    const glm::vec4 red{0.9f, 0.1f, 0.1f, 1};
    frame.ui = {
        Rect({-60, 20, 50, 50}, red),     // left of the window
        Rect({k + 1, 20, 50, 50}, red),   // right of it
        Rect({20, -80, 50, 50}, red),     // above
        Rect({20, k, 50, 50}, red),       // just below
        Rect({-25, -25, 50, 50}, red),    // a corner pokes in: drawn
        Rect({k - 10, 90, 50, 20}, red),  // the left end pokes in: drawn
    };
    UIDraw spill;
    spill.kind = UIDrawKind::Text;
    // The rect ends at x = -10, wholly outside, but the text runs past it. The skip test therefore
    // has to use the extent of the text and not the rect.
    spill.rect = {-40, 150, 30, 30};  // an unwrapped label that runs on into the window
    spill.text = "Order number 12";
    spill.fontSize = 20.0f;
    spill.align = TextAlign::MiddleLeft;
    spill.wrap = false;
    spill.color = {0.1f, 0.1f, 0.1f, 1};
    frame.ui.push_back(spill);
    UIDraw hidden = spill;
    hidden.rect.y = k + 5;
    frame.ui.push_back(hidden);
    const ScreenImage img = Render();
    // The two rects that poke in and the spilled label. The second label has the same text but
    // starts 5 pixels below the window.
    EXPECT_EQ(renderer->LastFrame().uiElements, 3);
    EXPECT_TRUE(RedDominant(Pixel(img, 5, 5)));
    EXPECT_TRUE(RedDominant(Pixel(img, kSize - 5, 100)));
    int ink = 0;
    // Row 165 is the middle of the label's rect, which spans 150 to 180, so it crosses the
    // letters.
    for (int x = 0; x < 60; ++x) ink += Luma(Pixel(img, x, 165)) < 120.0f;
    EXPECT_GT(ink, 3) << "the spilled label shows";
}

TEST_F(RenderTest, StatsOverlayDrawsOnlyWhenOn) {
    // The frame is empty, so any pixel here that differs from the sky comes from the overlay.
    auto inkTopLeft = [&] {
        const ScreenImage img = Render();
        int changed = 0;
        for (int y = 8; y < 60; ++y)
            for (int x = 8; x < 150; ++x) changed += !Near(Pixel(img, x, y), kSky);
        return changed;
    };
    EXPECT_EQ(inkTopLeft(), 0);
    renderer->SetStatsOverlay(true);
    EXPECT_GT(inkTopLeft(), 1000);
    // The switch lives in the renderer and not in the frame, so it is turned back off and does not
    // carry over into later draws.
    renderer->SetStatsOverlay(false);
    EXPECT_EQ(inkTopLeft(), 0);
}

TEST_F(RenderTest, BadValuesAreIgnoredWithoutCrashing) {
    MeshDraw none = Box({0, 0, 0}, glm::vec3(1), {1, 0, 0, 1});
    none.shape = static_cast<MeshShape>(200);
    // A height of zero makes the transform impossible to invert, which matters where normals are
    // divided by the scale.
    MeshDraw flat = Box({0, 0.5f, 0}, {1, 0, 1}, {1, 0, 0, 1});
    UIDraw negative = Rect({10, 10, -5, 20}, {1, 0, 0, 1});
    UIDraw nanFill = Rect({10, 10, 20, 20}, {1, 0, 0, 1});
    nanFill.fill = FillMethod::Radial360;
    // Comparisons with NaN are false, so a plain range check on the fill amount can let it
    // through.
    nanFill.fillAmount = std::nanf("");
    UIDraw hugeText;
    hugeText.kind = UIDrawKind::Text;
    hugeText.clip = {0, 0, -1, -1};
    // The first two bytes cannot occur in UTF-8, and the last two begin a three-byte character
    // that is cut short, so the decoder must not read past the end of the string.
    hugeText.text = "\xff\xfe broken \xe2\x82";
    hugeText.fontSize = 4000.0f;
    frame.meshes = {none, flat};
    frame.ui = {negative, nanFill, hugeText};
    // A zero vector has no direction, and normalizing it divides by zero.
    frame.lightDirection = glm::vec3(0.0f);
    Render();
    EXPECT_EQ(renderer->LastFrame().meshes, 1);
}
}  // namespace
