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
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(const RendererOptions& options, std::string* error) {
    std::string scratch;
    std::string& err = error ? *error : scratch;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        err = "no current OpenGL context";
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    SceneSettings scene;
    scene.shadows = options.shadows;
    scene.shadowMapSize = options.shadowMapSize;
    scene.shadowDistance = options.shadowDistance;
    r->scene = SceneRenderer::Create(scene, &err);
    if (!r->scene) return nullptr;
    r->ui = UIRenderer::Create(options.fontDir.empty() ? CARHOP_FONT_DIR : options.fontDir, &err);
    if (!r->ui) return nullptr;
    r->overlay.resize(2);
    return r;
}

void Renderer::BuildOverlay(const RenderFrame& frame) {
    UIDraw& panel = overlay[0];
    UIDraw& text = overlay[1];
    const float width = std::min(static_cast<float>(frame.width) - 16.0f, 330.0f);
    panel.kind = UIDrawKind::Rect;
    panel.rect = {8.0f, 8.0f, width, 54.0f};
    panel.color = {0.05f, 0.05f, 0.08f, 0.62f};
    panel.cornerRadius = 8.0f;
    text.kind = UIDrawKind::Text;
    text.rect = {16.0f, 12.0f, width - 16.0f, 46.0f};
    text.color = {1.0f, 1.0f, 1.0f, 1.0f};
    text.fontSize = 15.0f;
    text.align = TextAlign::MiddleLeft;
    text.wrap = false;
    const double mean = stats.MeanMs();
    text.text.clear();
    fmt::format_to(std::back_inserter(text.text),
                   "{:.0f} fps  mean {:.2f} ms  p99 {:.2f} ms\n{} draws  {} tris  {} meshes  {} ui",
                   mean > 0.0 ? 1000.0 / mean : 0.0, mean, stats.P99Ms(), last.drawCalls,
                   last.triangles, last.meshes, last.uiElements);
}

void Renderer::Draw(const RenderFrame& frame) {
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
    scene->Draw(frame, drawable, counters);
    ui->Draw(frame.ui, overlayVisible ? &overlay : nullptr, windowSize, drawable, counters);
    last = counters;
}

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
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    stbi_flip_vertically_on_write(1);
    const int ok = stbi_write_png(pngPath.c_str(), w, h, 3, rgb.data(), w * 3);
    stbi_flip_vertically_on_write(0);
    if (!ok) {
        Log::Error(fmt::format("screenshot {}: cannot write the file", pngPath));
        return false;
    }
    return true;
}
