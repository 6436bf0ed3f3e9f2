/*
 * Draws one frame at a time into the current GL context and reads the result back. Create picks
 * the quality, caps the sample count and builds the scene and UI renderers; Draw then runs scene,
 * UI and, when multisampled, a resolve into the window. The drawable size is shared state: Draw
 * sets it, EnsureTarget sizes the multisampled buffers by it, and the readback methods refuse to
 * run while it is zero. Counters from one Draw are kept for the overlay of the next.
 */
#include "render/Renderer.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <fmt/format.h>
#include <stb_image_write.h>

#include <algorithm>
#include <iterator>

#include "engine/core/Log.h"
#include "render/SceneRenderer.h"
#include "render/UIRenderer.h"

#ifndef CARHOP_FONT_DIR
#define CARHOP_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

Renderer::Renderer() = default;
// The context must still be current here, since the GL names are deleted directly; those still
// zero were never generated.
Renderer::~Renderer() {
    if (msaaFbo) glDeleteFramebuffers(1, &msaaFbo);
    if (msaaColor) glDeleteRenderbuffers(1, &msaaColor);
    if (msaaDepth) glDeleteRenderbuffers(1, &msaaDepth);
}

std::unique_ptr<Renderer> Renderer::Create(const RendererOptions& options, std::string* error) {
    std::string scratch;
    std::string& err = error ? *error : scratch;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        err = "no current OpenGL context";
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    r->glRenderer = name ? name : "unknown";
    r->quality = ChooseQuality(options.quality, r->glRenderer);
    // llvmpipe compiles with LLVM only when it meets a new shader and state; the library's code
    // it faulted in for that is handed back between those moments (see CompilerPages).
    if (IsSoftwareRenderer(r->glRenderer)) r->compilerPages = CompilerPages::OfThisProcess();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A negative option defers to the quality, and the driver's limit caps either: asking for 8
    // where GL_MAX_SAMPLES is 4 gives 4.
    r->msaaSamples =
        std::min(options.msaaSamples >= 0 ? options.msaaSamples : r->quality.msaaSamples,
                 static_cast<int>(maxSamples));
    if (r->msaaSamples < 2) r->msaaSamples = 0;
    SceneSettings scene;
    scene.shadows = options.shadows;
    scene.shadowMapSize =
        options.shadowMapSize > 0 ? options.shadowMapSize : r->quality.shadowMapSize;
    scene.dynamicShadowMapSize = r->quality.dynamicShadowMapSize;
    scene.shadowTaps = r->quality.shadowTaps;
    scene.frontToBack = r->quality.frontToBack;
    scene.shadowDepth16 = r->quality.shadowDepth16;
    scene.shadowDistance = options.shadowDistance;
    r->scene = SceneRenderer::Create(scene, &err);
    if (!r->scene) return nullptr;
    r->ui = UIRenderer::Create(options.fontDir.empty() ? CARHOP_FONT_DIR : options.fontDir, &err);
    if (!r->ui) return nullptr;
    r->overlay.resize(2);
    // "llvmpipe (LLVM 15.0.6, 256 bits)" reads as "llvmpipe": the overlay is narrow.
    std::string shortName = r->glRenderer.substr(0, r->glRenderer.find(" ("));
    if (shortName.empty()) shortName = r->glRenderer;
    if (shortName.size() > 28) shortName.resize(28);
    r->overlayRenderer =
        fmt::format("{}  quality {}", shortName, RenderQualityName(r->quality.chosen));
    if (r->msaaSamples > 0) r->overlayRenderer += fmt::format(", {}x MSAA", r->msaaSamples);
    if (r->msaaSamples > 0) {
        // One resolve now, so that the driver sets up its blitting here and not in the first
        // frame (software drivers build shaders for it).
        if (SDL_Window* w = SDL_GL_GetCurrentWindow())
            SDL_GL_GetDrawableSize(w, &r->drawable.x, &r->drawable.y);
        // EnsureTarget may cut the MSAA suffix from overlayRenderer, so that string has to be
        // complete before this call.
        if (r->drawable.x > 0 && r->drawable.y > 0 && r->EnsureTarget()) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, r->msaaFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        // No frame has been drawn yet, so back to zero: ReadPixels and SaveScreenshot then fail
        // until the first Draw. targetSize stays, letting a first frame of the same size reuse the
        // buffers.
        r->drawable = glm::ivec2(0);
    }
    // Starting the driver ran LLVM's set-up across most of its code (36 MB resident); the first
    // frame's compiles need far less of it.
    r->compilerPages.Release();
    return r;
}

// Refills the same two elements on each call. The draw counts come from last, which Draw updates
// only after drawing, so they describe the previous frame.
void Renderer::BuildOverlay(const RenderFrame& frame) {
    UIDraw& panel = overlay[0];
    UIDraw& text = overlay[1];
    // Leaves 8 pixels on both sides of a narrow window: 300 wide gives a 284 panel, 800 wide gives
    // the full 330.
    const float width = std::min(static_cast<float>(frame.width) - 16.0f, 330.0f);
    panel.kind = UIDrawKind::Rect;
    panel.rect = {8.0f, 8.0f, width, 74.0f};
    panel.color = {0.05f, 0.05f, 0.08f, 0.62f};
    panel.cornerRadius = 8.0f;
    text.kind = UIDrawKind::Text;
    text.rect = {16.0f, 12.0f, width - 16.0f, 66.0f};
    text.color = {1.0f, 1.0f, 1.0f, 1.0f};
    text.fontSize = 15.0f;
    text.align = TextAlign::MiddleLeft;
    text.wrap = false;
    const double mean = stats.MeanMs();
    text.text.clear();
    fmt::format_to(
        std::back_inserter(text.text),
        "{:.0f} fps  mean {:.2f} ms  p99 {:.2f} ms\n{} draws  {} tris  {} meshes  {} ui\n"
        "{}",
        mean > 0.0 ? 1000.0 / mean : 0.0, mean, stats.P99Ms(), last.drawCalls, last.triangles,
        last.meshes, last.uiElements, overlayRenderer);
}

void Renderer::Draw(const RenderFrame& frame) {
    // The frame size is only the fallback. On a high-density display the drawable can exceed the
    // window, say 2560x1440 for 1280x720; framebuffers need the former, while the UI is laid out
    // in the latter.
    drawable = {frame.width, frame.height};
    if (SDL_Window* w = SDL_GL_GetCurrentWindow()) {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(w, &dw, &dh);
        if (dw > 0 && dh > 0) drawable = {dw, dh};
    }
    if (drawable.x <= 0 || drawable.y <= 0) return;
    const glm::vec2 windowSize(frame.width > 0 ? frame.width : drawable.x,
                               frame.height > 0 ? frame.height : drawable.y);

    DrawCounters counters;
    if (overlayVisible) BuildOverlay(frame);
    // A failed EnsureTarget zeroes msaaSamples, so later frames go straight to the window without
    // trying again.
    const bool multisampled = msaaSamples > 0 && EnsureTarget();
    scene->Draw(frame, drawable, counters, multisampled ? msaaFbo : 0);
    ui->Draw(frame.ui, overlayVisible ? &overlay : nullptr, windowSize, drawable, counters);
    if (multisampled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Resolving a multisampled source needs source and destination rectangles of the same
        // size, which is why the target follows the drawable.
        glBlitFramebuffer(0, 0, drawable.x, drawable.y, 0, 0, drawable.x, drawable.y,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    last = counters;
    // Cheap when nothing came back (12 us), about a millisecond after a frame that compiled.
    constexpr int kReleaseEveryFrames = 60;
    // With no pages to manage the counter never moves; otherwise every 60th drawn frame releases.
    if (!compilerPages.Empty() && ++framesSinceRelease >= kReleaseEveryFrames) {
        compilerPages.Release();
        framesSinceRelease = 0;
    }
}

// Keeps the buffers while the size matches. On a resize the same GL names get new storage, so the
// destructor still has one set to delete.
bool Renderer::EnsureTarget() {
    if (msaaFbo && targetSize == drawable) return true;
    if (!msaaFbo) {
        glGenFramebuffers(1, &msaaFbo);
        glGenRenderbuffers(1, &msaaColor);
        glGenRenderbuffers(1, &msaaDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples, GL_RGBA8, drawable.x,
                                     drawable.y);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples, GL_DEPTH_COMPONENT24, drawable.x,
                                     drawable.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        // Drawing straight into the window still works, just without the smoothing.
        Log::Warning(fmt::format("no {}x multisampled target; drawing without", msaaSamples));
        msaaSamples = 0;
        // Drops the suffix Create added: "llvmpipe  quality high, 4x MSAA" loses ", 4x MSAA".
        // Without a match rfind gives npos and the minimum keeps the whole string.
        overlayRenderer.resize(std::min(overlayRenderer.size(), overlayRenderer.rfind(", ")));
        return false;
    }
    targetSize = drawable;
    return true;
}

// Reads into readback, then copies the rows into out in reverse order. False before the first
// Draw, leaving out untouched, or when GL reports an error from the read.
bool Renderer::ReadPixels(ScreenImage& out) {
    if (drawable.x <= 0 || drawable.y <= 0) return false;
    out.width = drawable.x;
    out.height = drawable.y;
    const std::size_t row = static_cast<std::size_t>(out.width) * 4;
    readback.resize(row * static_cast<std::size_t>(out.height));
    while (glGetError() != GL_NO_ERROR) {
    }  // only this read's own error counts
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, readback.data());
    // GL rows run bottom-up.
    out.rgba.resize(readback.size());
    for (int y = 0; y < out.height; ++y)
        std::copy_n(
            readback.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)), row,
            out.rgba.begin() +
                static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(out.height - 1 - y)));
    return glGetError() == GL_NO_ERROR;
}

bool Renderer::SaveScreenshot(const std::string& pngPath) {
    if (drawable.x <= 0 || drawable.y <= 0) {
        Log::Error(fmt::format("screenshot {}: nothing drawn yet", pngPath));
        return false;
    }
    const int w = drawable.x, h = drawable.y;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    // RGB rows are not always a multiple of four bytes: 5 pixels take 15, which the default
    // alignment of 4 would pad to 16, overrunning the tightly sized buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    // The flip is a global stb setting, so it is switched back right after the write.
    stbi_flip_vertically_on_write(1);
    const int ok = stbi_write_png(pngPath.c_str(), w, h, 3, rgb.data(), w * 3);
    stbi_flip_vertically_on_write(0);
    if (!ok) {
        Log::Error(fmt::format("screenshot {}: cannot write the file", pngPath));
        return false;
    }
    return true;
}
