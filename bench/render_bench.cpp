// Frame cost of the renderer offscreen (RENDER_BENCH_SHOTS=dir also writes a PNG per scene).
// glFinish closes every frame so the time is the rasteriser's too, not just submission; wall time
// is reported because a software renderer draws on its own threads.
//   - synthetic: a busy scene (500 meshes, 100 UI elements) and each half alone;
//   - Cubes500: 500 lit unit cubes, 20x25 grid 1.6 apart, each turned 30 degrees, seen from 50
//     units with a 60 degree field of view: without MSAA, at today's look (high: 4x MSAA) and
//     at --quality low;
//   - the game scene at the order screen and at the donut counter mid-portion (every recipe
//     bought, a donut on the plate, the glaze pouring), at today's look, at low and at auto
//     (which is low on a software renderer and today's look on a GPU).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>

#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/Prefs.h"
#include "game/core/GameManager.h"
#include "game/core/GameProgress.h"
#include "game/core/GameSession.h"
#include "game/kitchen/DishMachineConfig.h"
#include "game/kitchen/DishMachinesHandler.h"
#include "game/presentation/CameraController.h"
#include "platform/Random.h"
#include "render/IconAtlas.h"
#include "render/RenderQuality.h"
#include "render/Renderer.h"
#include "render/Window.h"

namespace {
struct Setup {
    RenderQuality quality = RenderQuality::High;  // today's look
    int msaa = -1;                                // -1: the quality's
    bool operator==(const Setup&) const = default;
};

struct Context {
    std::unique_ptr<Renderer> renderer;  // before the window: it needs the GL context
    std::unique_ptr<Window> window;
    std::string error;
    Setup setup;
    ~Context() {
        renderer.reset();
        window.reset();
    }
};

// One window and renderer at a time, rebuilt when a benchmark asks for other settings.
Renderer* Shared(const Setup& setup, std::string* error) {
    static Context c;
    if (c.renderer && c.setup == setup) return c.renderer.get();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Log::SetConsoleEnabled(false);
    c.renderer.reset();
    c.window.reset();
    WindowOptions options;
    options.hidden = true;
    options.vsync = false;
    c.window = Window::Create(options, &c.error);
    RendererOptions ro;
    ro.quality = setup.quality;
    ro.msaaSamples = setup.msaa;
    if (c.window) c.renderer = Renderer::Create(ro, &c.error);
    c.setup = setup;
    *error = c.error;
    return c.renderer.get();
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

void Report(benchmark::State& state, const Renderer& r) {
    const DrawCounters& c = r.LastFrame();
    state.counters["draw_calls"] = c.drawCalls;
    state.counters["triangles"] = static_cast<double>(c.triangles);
    state.counters["meshes"] = c.meshes;
    state.counters["ui"] = c.uiElements;
    state.counters["static_shadow_redraws"] = c.shadowMapsDrawn;
}

double CpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Draws the same frame over and over; the first draw bakes glyphs and sizes buffers.
void Measure(benchmark::State& state, const Setup& setup, const RenderFrame& f,
             const std::string& shot) {
    std::string error;
    Renderer* r = Shared(setup, &error);
    if (!r) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    r->Draw(f);
    glFinish();
    // RENDER_BENCH_SHOTS=dir keeps a picture of every scene, to compare looks between builds.
    if (const char* dir = std::getenv("RENDER_BENCH_SHOTS"); dir && *dir) {
        r->SaveScreenshot(std::string(dir) + "/" + shot + ".png");
    }
    const double cpuStart = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const double mainStart = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        r->Draw(f);
        glFinish();
    }
    // The rasteriser's threads are in here too: on a busy machine this is the steadier figure.
    state.counters["cpu_ms"] = benchmark::Counter(CpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart,
                                                  benchmark::Counter::kAvgIterations);
    // The driver's vertex work, triangle set-up and binning run on this thread, before any
    // rasteriser thread starts: often the longest path through a frame.
    state.counters["main_cpu_ms"] = benchmark::Counter(CpuMs(CLOCK_THREAD_CPUTIME_ID) - mainStart,
                                                       benchmark::Counter::kAvgIterations);
    Report(state, *r);
    state.SetLabel(r->GLRenderer().substr(0, 16) + " " + RenderQualityName(r->Quality().chosen) +
                   " msaa " + std::to_string(r->MsaaSamples()));
}

void RunFrames(benchmark::State& state, int meshes, int ui, Setup setup = {}) {
    RenderFrame f;
    f.camera.position = {0.0f, 18.0f, 16.0f};  // every mesh in view
    f.camera.view = glm::lookAt(f.camera.position, glm::vec3(0.0f), glm::vec3(0, 1, 0));
    f.camera.projection = glm::perspective(glm::radians(50.0f), 540.0f / 960.0f, 0.1f, 200.0f);
    if (meshes > 0) AddMeshes(f, meshes);
    AddUI(f, ui);
    Measure(state, setup, f,
            "synthetic-" + std::to_string(meshes) + "-" + std::to_string(ui) +
                (setup.quality == RenderQuality::Low ? "-low" : ""));
}

void BM_Frame500Meshes100UI(benchmark::State& state) {
    RunFrames(state, 500, 100);
}
void BM_Scene500Meshes(benchmark::State& state) {
    RunFrames(state, 500, 0);
}
void BM_Scene500MeshesLow(benchmark::State& state) {
    RunFrames(state, 500, 0, {RenderQuality::Low, -1});
}
void BM_UI100Elements(benchmark::State& state) {
    RunFrames(state, 0, 100);
}

void BuildCubes(RenderFrame& f) {
    f.camera.position = {0.0f, 0.0f, 50.0f};
    f.camera.view = glm::lookAt(f.camera.position, glm::vec3(0.0f), glm::vec3(0, 1, 0));
    f.camera.fieldOfView = 60.0f;
    f.camera.projection = glm::perspective(glm::radians(60.0f), 540.0f / 960.0f, 0.1f, 500.0f);
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 20; ++col) {
            MeshDraw m;
            m.shape = MeshShape::Box;
            const glm::vec3 at(1.6f * (static_cast<float>(col) - 9.5f),
                               1.6f * (static_cast<float>(row) - 12.0f), 0.0f);
            m.world = glm::rotate(glm::translate(glm::mat4(1.0f), at), glm::radians(30.0f),
                                  glm::vec3(0, 1, 0));
            m.color = {0.8f, 0.55f, 0.35f, 1.0f};
            f.meshes.push_back(m);
        }
    }
}

void BM_Cubes500(benchmark::State& state, Setup setup, const char* shot) {
    RenderFrame f;
    BuildCubes(f);
    Measure(state, setup, f, shot);
}

// The game scene after Play, at the order screen or with the camera at the donut counter.
void BM_Game(benchmark::State& state, bool atCounter, Setup setup, const char* shot) {
    Log::SetConsoleEnabled(false);
    std::string error;
    if (!Shared(setup, &error)) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    Content::SetRoot(CARHOP_CONTENT_DIR);
    auto session = GameSession::Open(std::make_unique<MemoryPrefs>(),
                                     std::make_unique<SeededRandom>(1), &error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return;
    }
    // A player well into the game: every recipe bought, so the counter shows all it holds.
    for (DishCode code : {DishCode::Don, DishCode::Wap, DishCode::Cof, DishCode::Bak, DishCode::Chl,
                          DishCode::Piz}) {
        std::string all;
        if (const auto* vars = GameProgress::GetDishVariants(code))
            for (std::size_t v = 0; v < vars->size(); ++v) all += v ? ",1" : "1";
        GameProgress::SetDishPurchaseData(all, code);
    }
    RenderFrame frame;
    {
        Engine engine;
        if (!SceneLoader::LoadScene(engine, "scenes/Main.json", &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        engine.Step(1.0f / 60.0f);
        if (GameManager::instance) GameManager::instance->PlayBtnPressed();
        // Frames are built as the game builds them, so still meshes are known to be still.
        auto step = [&] {
            engine.Step(1.0f / 60.0f);
            engine.BuildRenderFrame(frame, 540, 960);
        };
        for (int i = 0; i < 60 * 6; ++i) step();
        if (atCounter) {
            if (!CameraController::instance) {
                state.SkipWithError("no camera controller in the scene");
                return;
            }
            // The counters stand on their own layer, shown once the cook turns to them.
            CameraController::instance->ShiftCameTo(CamPos::Donut);
            CameraController::instance->Show();
            // The order cards would cover the counter; a cook sees it bare.
            if (Node* orders = engine.Find("UI/OrderScreen")) orders->SetActive(false);
            // Mid-portion: a donut on its plate for a sprinkled recipe, the glaze half poured,
            // every ingredient of the counter on the worktop.
            DishMachinesHandler* kitchen = DishMachinesHandler::instance;
            DishMachineConfig* donut =
                kitchen ? kitchen->GetMyDishMachine(MachineName::DonutCounter) : nullptr;
            if (!donut) {
                state.SkipWithError("no donut counter in the scene");
                return;
            }
            kitchen->curDMC = donut;
            donut->SetDishMachineVar(DishCode::Don);
            donut->AddOrderVarToQueue({VarInfo{4, 1}});
            for (int i = 0; i < 60 * 3; ++i) step();
            donut->PlaceBaseIngredient();
            for (int i = 0; i < 60 * 2; ++i) step();
            donut->SelectDonutTopping();
            for (int i = 0; i < 60 * 2; ++i) step();  // the funnel turns to the glaze
            for (int i = 0; i < 40; ++i) {
                donut->ApplyTopping();
                step();
            }
            // Still pouring: the stream runs while the frame is drawn.
            step();
            if (!donut->spawnedObj) {
                state.SkipWithError("the donut portion did not start");
                return;
            }
        }
    }
    session.reset();
    Measure(state, setup, frame, shot);
}
}  // namespace

BENCHMARK(BM_Frame500Meshes100UI)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scene500Meshes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scene500MeshesLow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UI100Elements)->Unit(benchmark::kMillisecond)->UseRealTime();
constexpr Setup kHigh{RenderQuality::High, -1};
constexpr Setup kLow{RenderQuality::Low, -1};
constexpr Setup kAuto{RenderQuality::Auto, -1};
BENCHMARK_CAPTURE(BM_Cubes500, NoMsaa, Setup{RenderQuality::High, 0}, "cubes-nomsaa")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Cubes500, Default, kHigh, "cubes-high")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Cubes500, Low, kLow, "cubes-low")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Game, OrderScreen_Default, false, kHigh, "order-high")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Game, OrderScreen_Low, false, kLow, "order-low")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Game, OrderScreen_Auto, false, kAuto, "order-auto")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Game, Counter_Default, true, kHigh, "counter-high")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Game, Counter_Low, true, kLow, "counter-low")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Game, Counter_Auto, true, kAuto, "counter-auto")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
