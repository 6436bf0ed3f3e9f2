// Frame cost of the renderer offscreen: a busy scene (500 meshes, 100 UI elements) and each
// half alone. glFinish closes every frame so the time is the GPU's too, not just submission.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "engine/core/Log.h"
#include "render/IconAtlas.h"
#include "render/Renderer.h"
#include "render/Window.h"

namespace {
struct Context {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::string error;
};

Context& Shared() {
    static Context c = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Log::SetConsoleEnabled(false);
        Context ctx;
        WindowOptions options;
        options.hidden = true;
        options.vsync = false;
        ctx.window = Window::Create(options, &ctx.error);
        if (ctx.window) ctx.renderer = Renderer::Create({}, &ctx.error);
        return ctx;
    }();
    return c;
}

void AddMeshes(RenderFrame& f, int count) {
    const MeshShape shapes[] = {MeshShape::Box,    MeshShape::RoundedBox, MeshShape::Cylinder,
                                MeshShape::Sphere, MeshShape::Torus,      MeshShape::Cone,
                                MeshShape::Capsule};
    MeshDraw ground;
    ground.shape = MeshShape::Plane;
    ground.world = glm::scale(glm::mat4(1.0f), glm::vec3(40.0f, 1.0f, 40.0f));
    ground.color = {0.95f, 0.88f, 0.76f, 1.0f};
    f.meshes.push_back(ground);
    for (int i = 1; i < count; ++i) {
        MeshDraw m;
        m.shape = shapes[i % 7];
        const glm::vec3 at(0.5f * static_cast<float>(i % 20) - 4.75f, 0.5f,
                           0.5f * static_cast<float>(i / 20) - 6.0f);
        m.world = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), at), static_cast<float>(i),
                                         glm::vec3(0, 1, 0)),
                             glm::vec3(0.4f, 0.4f + 0.05f * static_cast<float>(i % 9), 0.4f));
        m.color = {0.9f, 0.4f + 0.05f * static_cast<float>(i % 10), 0.3f, 1.0f};
        f.meshes.push_back(m);
    }
}

void AddUI(RenderFrame& f, int count) {
    const auto& icons = IconAtlas::Names();
    for (int i = 0; i < count; ++i) {
        UIDraw d;
        const float x = static_cast<float>(i % 10) * 52.0f + 10.0f;
        const float y = static_cast<float>(i / 10) * 90.0f + 20.0f;
        d.rect = {x, y, 48.0f, 48.0f};
        switch (i % 4) {
            case 0:
                d.cornerRadius = 12.0f;
                d.color = {1, 1, 1, 0.9f};
                break;
            case 1:
                d.icon = icons[static_cast<std::size_t>(i) % icons.size()];
                break;
            case 2:
                d.fill = FillMethod::Radial360;
                d.fillAmount = 0.6f;
                d.color = {0.3f, 0.7f, 0.4f, 1};
                break;
            default:
                d.kind = UIDrawKind::Text;
                d.text = "Order 12";
                d.fontSize = 18.0f;
                d.color = {0.2f, 0.15f, 0.1f, 1};
                break;
        }
        f.ui.push_back(d);
    }
}

void RunFrames(benchmark::State& state, int meshes, int ui) {
    Context& ctx = Shared();
    if (!ctx.renderer) {
        state.SkipWithError(("no GL context: " + ctx.error).c_str());
        return;
    }
    RenderFrame f;
    f.camera.position = {0.0f, 18.0f, 16.0f};  // every mesh in view
    f.camera.view = glm::lookAt(f.camera.position, glm::vec3(0.0f), glm::vec3(0, 1, 0));
    f.camera.projection = glm::perspective(glm::radians(50.0f), 540.0f / 960.0f, 0.1f, 200.0f);
    if (meshes > 0) AddMeshes(f, meshes);
    AddUI(f, ui);
    ctx.renderer->Draw(f);  // glyphs baked and buffers sized before timing
    glFinish();
    for (auto _ : state) {
        ctx.renderer->Draw(f);
        glFinish();
    }
    const DrawCounters& c = ctx.renderer->LastFrame();
    state.counters["draw_calls"] = c.drawCalls;
    state.counters["triangles"] = static_cast<double>(c.triangles);
    state.counters["meshes"] = c.meshes;
    state.counters["ui"] = c.uiElements;
}

void BM_Frame500Meshes100UI(benchmark::State& state) {
    RunFrames(state, 500, 100);
}
void BM_Scene500Meshes(benchmark::State& state) {
    RunFrames(state, 500, 0);
}
void BM_UI100Elements(benchmark::State& state) {
    RunFrames(state, 0, 100);
}

BENCHMARK(BM_Frame500Meshes100UI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scene500Meshes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UI100Elements)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
