// SceneRenderer: the 3D pass. Meshes are grouped by shape and drawn instanced (one call per
// shape, winding and blend state), lit by one directional light with hemisphere ambient, and
// shadowed from two shadow maps fitted to where the camera looks and filtered with PCF:
//   - still casters (MeshDraw::isStatic) go into a map that is drawn once and kept until the
//     light, the camera's fit or one of those casters changes (see StaticShadowKey);
//   - moving casters go into a smaller map fitted around them, drawn every frame.
// Each pass only gets the meshes whose bounding sphere is inside its own frustum: the camera's
// for the lit pass, the light's for the shadow maps (casters out of view still cast). With
// frontToBack, opaque batches, and the instances inside each, are drawn nearest first so hidden
// pixels are rejected unshaded, in an order that leaves every coplanar tie as the scene's order
// settles it (NearFirstOrder): the picture is the same as drawing in scene order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/RenderFrame.h"
#include "render/FrameStats.h"

class ShaderProgram;

struct SceneSettings {
    bool shadows = true;
    int shadowMapSize = 2048;         // still casters, texels per side
    int dynamicShadowMapSize = 1024;  // moving casters
    int shadowTaps = 9;               // 9: 3x3 PCF, 1: one bilinear compare
    bool frontToBack = true;          // opaque draws nearest first (NearFirstOrder)
    bool shadowDepth16 = false;       // 16-bit shadow maps instead of 24-bit
    float shadowDistance = 30.0f;     // world units from the camera that get shadows
};

// What the still casters' shadow map was drawn from: the light's view-projection, the map
// size and every still caster's shape and pose. The map is redrawn exactly when this changes.
std::uint64_t StaticShadowKey(const glm::mat4& lightViewProjection, int mapSize,
                              const MeshDraw* const* casters, std::size_t count);

// How far a draw reaches along the camera's view direction (its bounding sphere's extent).
struct DepthRange {
    float nearest;
    float farthest;
};

// Drawing order for draws given in scene order (ranges[0..count)): each draw is moved ahead of
// the draws wholly behind it (their nearest point beyond its farthest), but never past one whose
// range meets its own, so two draws that could share a depth (coplanar faces, which the depth
// test leaves to the later draw) keep the scene's order. order gets indexes into ranges.
void NearFirstOrder(const DepthRange* ranges, std::size_t count, std::vector<std::uint32_t>& order);

class SceneRenderer {
public:
    // Needs a current GL 3.3 core context. Null with *error set when shaders do not build.
    static std::unique_ptr<SceneRenderer> Create(const SceneSettings& settings, std::string* error);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears targetFramebuffer to the camera clear colour and draws the meshes into it.
    void Draw(const RenderFrame& frame, glm::ivec2 drawable, DrawCounters& counters,
              unsigned targetFramebuffer = 0);

private:
    struct ShapeMesh;
    struct Instance;
    struct Batch;
    struct Candidate;
    struct ShadowMap;
    enum class Pass : std::uint8_t { StaticShadow, DynamicShadow, Lit };
    SceneRenderer();
    // Light view and the camera's shadowed volume in light space; false when there is no light.
    bool FitLight(const RenderFrame& frame);
    // Fits map around the casters' box (world) inside the camera's shadowed volume, reaching
    // deep enough for the receivers' box; with snap > 0 the edges sit on a grid of that step.
    bool FitMap(ShadowMap& map, glm::vec3 castMin, glm::vec3 castMax, glm::vec3 depthMin,
                glm::vec3 depthMax, float snap = 0.0f) const;
    void RenderShadow(const ShadowMap& map, Pass pass, DrawCounters& counters);
    const ShaderProgram& LitProgram(int shadowMode);
    void DrawBatches(const ShaderProgram& program, Pass pass, DrawCounters& counters);
    // Sorts the candidates inside frustum (six planes) into batches for one pass; returns how
    // many instances it placed.
    int Collect(const glm::vec4* planes, Pass pass);
    void BindInstances(const ShapeMesh& mesh, std::size_t firstInstance);

    SceneSettings settings;
    // By shadow mode (bit 0 still map, bit 1 moving map); built on first use.
    std::array<std::unique_ptr<ShaderProgram>, 4> litPrograms;
    std::array<bool, 4> litFailed{};
    std::unique_ptr<ShaderProgram> shadowProgram;
    std::vector<ShapeMesh> shapes;
    std::vector<Candidate> candidates;  // all of these are reused frame to frame
    std::vector<Instance> instances;
    std::vector<Batch> batches;
    std::vector<int> bucketCounts;
    std::vector<DepthRange> bucketRange;
    std::vector<std::uint32_t> placed;  // candidate per instance slot of a pass
    std::vector<std::uint32_t> reordered, order;
    std::vector<DepthRange> ranges;
    std::vector<Batch> reorderedBatches;
    std::vector<const MeshDraw*> staticCasters;
    unsigned instanceBuffer = 0;
    std::size_t instanceCapacity = 0;
    std::unique_ptr<ShadowMap> staticMap;
    std::unique_ptr<ShadowMap> dynamicMap;
    std::uint64_t staticKey = 0;
    glm::mat4 lightView{1.0f};
    glm::vec3 viewMin{0.0f}, viewMax{0.0f};  // camera's shadowed volume in light space
};
