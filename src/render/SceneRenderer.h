// SceneRenderer: the 3D pass. Meshes are grouped by shape and drawn instanced (one call per
// shape, winding and blend state), lit by one directional light with hemisphere ambient, and
// shadowed from a shadow map that is fitted to where the camera looks and filtered with PCF.
// Each pass only gets the meshes whose bounding sphere is inside its own frustum: the camera's
// for the lit pass, the light's for the shadow map (casters out of view still cast).
#pragma once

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
    int shadowMapSize = 2048;      // texels per side
    float shadowDistance = 30.0f;  // world units from the camera that get shadows
};

class SceneRenderer {
public:
    // Needs a current GL 3.3 core context. Null with *error set when shaders do not build.
    static std::unique_ptr<SceneRenderer> Create(const SceneSettings& settings, std::string* error);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears the bound framebuffer to the camera clear colour and draws the meshes.
    void Draw(const RenderFrame& frame, glm::ivec2 drawable, DrawCounters& counters);

private:
    struct ShapeMesh;
    struct Instance;
    struct Batch;
    struct Candidate;
    SceneRenderer();
    bool FitShadow(const RenderFrame& frame, glm::vec3 sceneMin, glm::vec3 sceneMax);
    void DrawBatches(const ShaderProgram& program, bool shadowPass, DrawCounters& counters);
    // Sorts the candidates inside frustum (six planes) into batches for one pass; returns how
    // many instances it placed.
    int Collect(const glm::vec4* planes, bool shadowPass);
    void BindInstances(const ShapeMesh& mesh, std::size_t firstInstance);

    SceneSettings settings;
    std::unique_ptr<ShaderProgram> litProgram;
    std::unique_ptr<ShaderProgram> shadowProgram;
    std::vector<ShapeMesh> shapes;
    std::vector<Candidate> candidates;  // all of these are reused frame to frame
    std::vector<Instance> instances;
    std::vector<Batch> batches;
    std::vector<int> bucketCounts;
    unsigned instanceBuffer = 0;
    std::size_t instanceCapacity = 0;
    unsigned shadowFbo = 0;
    unsigned shadowTexture = 0;
    glm::mat4 lightViewProjection{1.0f};
    float shadowTexelWorld = 0.0f;
    bool shadowValid = false;
};
