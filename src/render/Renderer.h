// Renderer: draws a RenderFrame into the current GL 3.3 core context (the Window's), then the
// app swaps. Nothing here knows about scenes or the game: a frame is plain data.
//
// How a frame is drawn
//   0. Into a multisampled framebuffer of the renderer's own when the quality asks for MSAA
//      (so the window itself is created without), resolved into the window at the end.
//   1. Clear to camera.clearColor.
//   2. 3D: meshes whose layer bit is in camera.cullingMask, instanced per shape (a handful of
//      draw calls for hundreds of objects), Lambert + hemisphere ambient + one directional
//      light, soft shadows from a shadow map with 3x3 PCF. Mesh colours are display colours;
//      lighting happens in linear space. Alpha below 1 blends (no shadow from alpha < 0.5).
//   3. UI, in draw order, in window pixels (top-left origin), alpha blended:
//      - rects: solid, or rounded with cornerRadius (antialiased edge); fills Horizontal
//        (origin 0 left, 1 right), Vertical (0 bottom, 1 top) and Radial360 (origin 0 bottom,
//        1 right, 2 top, 3 left; clockwise on screen unless fillClockwise is false);
//      - icons: a rect with `icon` set draws that icon from the atlas, multiplied by `color`.
//        Symbols (check, plus, lock, ...) are white shapes, so the colour paints them; food,
//        money and object icons carry their own colours and want a white tint (see
//        IconAtlas.h for the list). An unknown name draws a neutral grey rounded square and
//        logs a warning once per name;
//      - texts: DejaVu Sans (bold when `bold`), size in pixels, nine alignments, word wrap
//        inside the rect when `wrap`, '\n' breaks lines;
//      - clip: a scissor rectangle per element (width < 0 means none).
//   4. The stats overlay (when on), top-left.
//
// Screenshots and pixel reads take the frame just drawn: call them after Draw, before Swap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/RenderFrame.h"
#include "render/CompilerPages.h"
#include "render/FrameStats.h"
#include "render/RenderQuality.h"

class SceneRenderer;
class UIRenderer;

struct RendererOptions {
    std::string fontDir;  // empty: the system DejaVu directory
    // High is the full look; the game passes the player's choice, usually Auto.
    RenderQuality quality = RenderQuality::High;
    bool shadows = true;
    int shadowMapSize = 0;         // texels per side; 0: what the quality picks
    int msaaSamples = -1;          // -1: what the quality picks; 0: none
    float shadowDistance = 30.0f;  // world units from the camera that get shadows
};

// Pixels read back from the framebuffer, top row first, RGBA8.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    glm::u8vec4 At(int x, int y) const {
        const std::size_t o = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                              4;
        return {rgba[o], rgba[o + 1], rgba[o + 2], rgba[o + 3]};
    }
};

class Renderer {
public:
    // Needs the window's GL context to be current. Null with *error set (shader log, missing
    // font) on failure.
    static std::unique_ptr<Renderer> Create(const RendererOptions& options, std::string* error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the frame into the default framebuffer at the window's drawable size. frame.width
    // and frame.height are the UI space in window pixels.
    void Draw(const RenderFrame& frame);

    // Writes the frame just drawn as an RGB PNG. False (and a logged error) when it cannot.
    bool SaveScreenshot(const std::string& pngPath);
    // Reads the frame just drawn.
    bool ReadPixels(ScreenImage& out);

    // Counters of the last Draw (3D and UI together, the shadow pass included).
    const DrawCounters& LastFrame() const { return last; }
    // Frame times are the caller's to measure: Stats().AddFrame(ms, LastFrame()) each frame.
    FrameStats& Stats() { return stats; }
    const FrameStats& Stats() const { return stats; }
    void SetStatsOverlay(bool visible) { overlayVisible = visible; }
    bool StatsOverlay() const { return overlayVisible; }
    glm::ivec2 DrawableSize() const { return drawable; }
    // GL_RENDERER of the context, and what the quality setting turned into on it.
    const std::string& GLRenderer() const { return glRenderer; }
    const QualitySettings& Quality() const { return quality; }
    int MsaaSamples() const { return msaaSamples; }

private:
    Renderer();
    void BuildOverlay(const RenderFrame& frame);
    // (Re)creates the multisampled target at the drawable size; false when there is none.
    bool EnsureTarget();

    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<UIRenderer> ui;
    DrawCounters last;
    FrameStats stats;
    bool overlayVisible = false;
    std::vector<UIDraw> overlay;
    glm::ivec2 drawable{0};
    std::vector<std::uint8_t> readback;
    std::string glRenderer;
    std::string overlayRenderer;  // the overlay's last line, made once
    QualitySettings quality;
    int msaaSamples = 0;
    unsigned msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    glm::ivec2 targetSize{0};
    // On a software renderer, the shader compiler's code, released once a second of frames.
    CompilerPages compilerPages;
    int framesSinceRelease = 0;
};
