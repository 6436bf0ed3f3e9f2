// SceneRenderer.cpp: draws a RenderFrame's meshes with OpenGL 3.3: one instanced draw per
// shape and winding, lit, with optional shadow maps (still casters kept, moving ones fresh).
//
// Sections, in file order:
//   shaders                the vertex transform both programs share; the lit program (one
//                          variant per shadow mode) and the shadow program
//   GPU records            shape meshes, per-instance data, batches, shadow maps
//   setup and teardown     Create: programs, shape buffers, the shadow framebuffers
//   drawing batches        instance attributes re-pointed per batch; one pass of batches
//   the shadow fit         the light's view and each map fitted inside the camera's view
//   culling and batching   frustum planes; the still casters' key; meshes into shape buckets
//   the frame              Draw: the shadow passes that are due, then the lit pass

#include "render/SceneRenderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "render/PrimitiveMesh.h"
#include "render/ShaderProgram.h"

// --- shaders -----------------------------------------------------------------------------

namespace {
constexpr int kShapeCount = 9;  // MeshShape::Box .. MeshShape::Quad
constexpr int kBucketCount = kShapeCount * 2 * 2;

// Shared by the lit and the shadow programs so both place every vertex identically.
const char* kTransformGlsl = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iWorld0;
layout(location = 3) in vec4 iWorld1;
layout(location = 4) in vec4 iWorld2;
layout(location = 5) in vec4 iWorld3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
uniform int uRounding;      // 0 none, 1 rounded box, 2 capsule
uniform float uRoundShare;

void Place(out vec3 worldPos, out vec3 worldNormal) {
    mat4 w = mat4(iWorld0, iWorld1, iWorld2, iWorld3);
    if (uRounding == 0) {
        worldPos = (w * vec4(aPosition, 1.0)).xyz;
        worldNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
        return;
    }
    // Rounded shapes: inner point stretched by the scale, rounding added at a fixed radius.
    vec3 s = max(vec3(length(w[0].xyz), length(w[1].xyz), length(w[2].xyz)), vec3(1e-6));
    vec3 r;
    if (uRounding == 1) r = vec3(uRoundShare * min(s.x, min(s.y, s.z)));
    else r = vec3(0.5 * s.x, min(0.5 * min(s.x, s.z), 0.5 * s.y), 0.5 * s.z);
    vec3 p = aPosition * (s - 2.0 * r) + aNormal * r;
    worldPos = (w * vec4(p / s, 1.0)).xyz;
    worldNormal = mat3(w) * (aNormal / max(r, vec3(1e-6)) / s);
}
)";

// Light-space positions are affine in the world position (the light's projection is
// orthographic), so they are found per vertex and interpolated; the normal offset travels as a
// separate term so that back faces can push the other way.
const char* kLitVertex = R"(
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uNormalOffset;
uniform mat4 uDynamicViewProjection;
uniform float uDynamicOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
#if (SHADOW_MODE & 1) != 0
out vec3 vStaticAt;
out vec3 vStaticPush;
#endif
#if (SHADOW_MODE & 2) != 0
out vec3 vDynamicAt;
out vec3 vDynamicPush;
#endif
void main() {
    vec3 p, n;
    Place(p, n);
    vWorld = p;
    vNormal = n;
    // Colours are display values; lighting wants them linear, and they are flat per instance.
    vColor = vec4(pow(max(iColor.rgb, vec3(0.0)), vec3(2.2)), iColor.a);
    vec3 unitNormal = n / max(length(n), 1e-12);
#if (SHADOW_MODE & 1) != 0
    vStaticAt = (uLightViewProjection * vec4(p, 1.0)).xyz;
    vStaticPush = mat3(uLightViewProjection) * unitNormal * uNormalOffset;
#endif
#if (SHADOW_MODE & 2) != 0
    vDynamicAt = (uDynamicViewProjection * vec4(p, 1.0)).xyz;
    vDynamicPush = mat3(uDynamicViewProjection) * unitNormal * uDynamicOffset;
#endif
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

// Compiled once per shadow mode (SHADOW_MODE bit 0: the still casters' map, bit 1: the moving
// casters' map) with SHADOW_TAPS fixed: a CPU rasteriser runs both sides of every branch, so a
// lookup switched off by a uniform would still cost the full price.
const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
#if (SHADOW_MODE & 1) != 0
in vec3 vStaticAt;
in vec3 vStaticPush;
#endif
#if (SHADOW_MODE & 2) != 0
in vec3 vDynamicAt;
in vec3 vDynamicPush;
#endif
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform sampler2DShadow uDynamicMap;
uniform float uDynamicTexel;
uniform float uShadowFadeStart;
uniform float uShadowFadeEnd;
out vec4 fragColor;

#if SHADOW_MODE != 0
// Pushing the lookup out along the normal keeps flat floors free of acne at grazing light.
float Lookup(sampler2DShadow map, float texel, vec3 at, vec3 push, float side) {
    vec3 c = (at + push * side) * 0.5 + 0.5;
    if (c.z >= 1.0 || c.x <= 0.0 || c.y <= 0.0 || c.x >= 1.0 || c.y >= 1.0) return 1.0;
#if SHADOW_TAPS == 1
    return texture(map, c);
#else
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(map, vec3(c.xy + vec2(x, y) * texel, c.z));
    return sum / 9.0;
#endif
}
#endif

float Shadow(vec3 p, float side) {
#if SHADOW_MODE == 0
    return 1.0;
#else
    float s = 1.0;
#if (SHADOW_MODE & 1) != 0
    s = Lookup(uShadowMap, uShadowTexel, vStaticAt, vStaticPush, side);
#endif
#if (SHADOW_MODE & 2) != 0
    s = min(s, Lookup(uDynamicMap, uDynamicTexel, vDynamicAt, vDynamicPush, side));
#endif
    float fade = smoothstep(uShadowFadeStart, uShadowFadeEnd, distance(p, uCameraPos));
    return mix(s, 1.0, fade);
#endif
}

void main() {
    float side = gl_FrontFacing ? 1.0 : -1.0;
    vec3 n = normalize(vNormal) * side;
    vec3 albedo = vColor.rgb;
    float ndl = dot(n, uToLight);
    float lit = ndl > 0.0 ? ndl * Shadow(vWorld, side) : 0.0;
    // Sky from above, a warmer, dimmer bounce from the ground.
    float up = n.y * 0.5 + 0.5;
    vec3 ambient = uAmbient * mix(vec3(0.78, 0.74, 0.7), vec3(1.08, 1.08, 1.12), up);
    vec3 v = normalize(uCameraPos - vWorld);
    vec3 h = normalize(uToLight + v);
    float s1 = max(dot(n, h), 0.0);
    float s2 = s1 * s1, s4 = s2 * s2, s8 = s4 * s4, s32 = (s8 * s8) * (s8 * s8);
    float specular = s32 * s8 * 0.12 * lit;
    float edge = 1.0 - max(dot(n, v), 0.0);
    float rim = edge * edge * edge * 0.06;
    vec3 color = albedo * (ambient + uLightColor * lit) + uLightColor * specular + rim * ambient;
    // A soft shoulder instead of a hard clip keeps bright, fully lit tops from flattening.
    color = color / (1.0 + 0.18 * color);
    color *= 1.18;
    fragColor = vec4(pow(clamp(color, 0.0, 1.0), vec3(1.0 / 2.2)), vColor.a);
}
)";

const char* kShadowVertex = R"(
uniform mat4 uLightViewProjection;
void main() {
    vec3 p, n;
    Place(p, n);
    gl_Position = uLightViewProjection * vec4(p, 1.0);
}
)";

const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

std::string Vertex(const char* body, int shadowMode = 0) {
    return "#version 330 core\n#define SHADOW_MODE " + std::to_string(shadowMode) + "\n" +
           kTransformGlsl + body;
}

std::string LitFragment(int shadowMode, int taps) {
    return "#version 330 core\n#define SHADOW_MODE " + std::to_string(shadowMode) +
           "\n#define SHADOW_TAPS " + std::to_string(taps) + "\n" + kLitFragment;
}
}  // namespace

// --- GPU records -------------------------------------------------------------------------

struct SceneRenderer::ShapeMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    MeshRounding rounding = MeshRounding::None;
    bool twoSided = false;
};

struct SceneRenderer::Instance {
    glm::mat4 world;
    glm::vec4 color;
    glm::vec4 normal0, normal1, normal2;  // cofactor columns; w unused
};

struct SceneRenderer::Batch {
    int shape;  // index into shapes
    std::size_t first;
    int count;
    bool mirrored;
    bool transparent;
    Pass pass;         // which pass the batch belongs to
    DepthRange range;  // of its instances along the view direction, for ordering the lit pass
};

struct SceneRenderer::Candidate {
    const MeshDraw* mesh;
    int bucket;
    bool mirrored;
    bool castsShadow;
    bool isStatic;
    bool transparent;
    glm::vec3 centre;
    float radius;
    DepthRange range;  // of the bounding sphere along the camera's view direction
};

struct SceneRenderer::ShadowMap {
    GLuint fbo = 0;
    GLuint texture = 0;
    int size = 0;
    glm::mat4 viewProjection{1.0f};
    float texelWorld = 0.0f;
    bool valid = false;  // holds a usable picture
};

// --- setup and teardown ------------------------------------------------------------------

SceneRenderer::SceneRenderer() = default;

namespace {
void DeleteShadowMap(GLuint& fbo, GLuint& texture) {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (texture) glDeleteTextures(1, &texture);
    fbo = texture = 0;
}

// Depth texture with hardware comparison, attached to its own framebuffer. False when the
// driver cannot render to it.
bool MakeShadowMap(int size, bool depth16, GLuint& fbo, GLuint& texture) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, depth16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, size,
                 size, 0, GL_DEPTH_COMPONENT, depth16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return ok;
}
}  // namespace

SceneRenderer::~SceneRenderer() {
    for (ShapeMesh& m : shapes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    for (ShadowMap* m : {staticMap.get(), dynamicMap.get()})
        if (m) DeleteShadowMap(m->fbo, m->texture);
}

std::unique_ptr<SceneRenderer> SceneRenderer::Create(const SceneSettings& settings,
                                                     std::string* error) {
    std::unique_ptr<SceneRenderer> r(new SceneRenderer());
    r->settings = settings;
    r->settings.shadowMapSize = std::clamp(settings.shadowMapSize, 256, 8192);
    r->settings.dynamicShadowMapSize = std::clamp(settings.dynamicShadowMapSize, 256, 8192);
    r->settings.shadowTaps = settings.shadowTaps == 1 ? 1 : 9;
    // The shadowless variant proves the sources build; the others follow when first needed.
    r->litPrograms[0] =
        ShaderProgram::Create("scene", Vertex(kLitVertex), LitFragment(0, 1), error);
    if (!r->litPrograms[0]) return nullptr;
    r->shadowProgram =
        ShaderProgram::Create("shadow", Vertex(kShadowVertex), kShadowFragment, error);
    if (!r->shadowProgram) return nullptr;

    glGenBuffers(1, &r->instanceBuffer);
    r->shapes.resize(kShapeCount);
    for (int i = 0; i < kShapeCount; ++i) {
        const MeshData data = PrimitiveMesh::Build(static_cast<MeshShape>(i + 1));
        ShapeMesh& m = r->shapes[static_cast<std::size_t>(i)];
        m.rounding = data.rounding;
        m.twoSided = data.twoSided;
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glGenBuffers(1, &m.ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, r->instanceBuffer);
        for (GLuint a = 2; a <= 9; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    glBindVertexArray(0);

    r->staticMap = std::make_unique<ShadowMap>();
    r->dynamicMap = std::make_unique<ShadowMap>();
    if (r->settings.shadows) {
        r->staticMap->size = r->settings.shadowMapSize;
        r->dynamicMap->size = r->settings.dynamicShadowMapSize;
        // A driver that cannot render to a depth texture just gets no shadows.
        const bool d16 = r->settings.shadowDepth16;
        if (!MakeShadowMap(r->staticMap->size, d16, r->staticMap->fbo, r->staticMap->texture) ||
            !MakeShadowMap(r->dynamicMap->size, d16, r->dynamicMap->fbo, r->dynamicMap->texture))
            r->settings.shadows = false;
    }
    return r;
}

// --- drawing batches ---------------------------------------------------------------------

void SceneRenderer::BindInstances(const ShapeMesh& mesh, std::size_t firstInstance) {
    // GL 3.3 has no base instance, so the per-instance attributes are re-pointed at the batch.
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const std::size_t base = firstInstance * sizeof(Instance);
    auto at = [&](std::size_t offset) { return reinterpret_cast<void*>(base + offset); };
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              at(offsetof(Instance, world) + c * sizeof(glm::vec4)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          at(offsetof(Instance, color)));
    glVertexAttribPointer(7, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          at(offsetof(Instance, normal0)));
    glVertexAttribPointer(8, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          at(offsetof(Instance, normal1)));
    glVertexAttribPointer(9, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          at(offsetof(Instance, normal2)));
}

void SceneRenderer::DrawBatches(const ShaderProgram& program, Pass pass, DrawCounters& counters) {
    const int roundingLoc = program.Uniform("uRounding");
    glUniform1f(program.Uniform("uRoundShare"), PrimitiveMesh::kRoundedBoxShare);
    const bool lit = pass == Pass::Lit;
    for (const Batch& b : batches) {
        if (b.pass != pass) continue;
        const ShapeMesh& mesh = shapes[static_cast<std::size_t>(b.shape)];
        if (lit) {
            if (mesh.twoSided) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
            }
            glFrontFace(b.mirrored ? GL_CW : GL_CCW);
            if (b.transparent) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
        }
        glUniform1i(roundingLoc, static_cast<int>(mesh.rounding));
        BindInstances(mesh, b.first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
        ++counters.drawCalls;
        counters.triangles += static_cast<std::int64_t>(mesh.indexCount / 3) * b.count;
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

// --- the shadow fit ----------------------------------------------------------------------

bool SceneRenderer::FitLight(const RenderFrame& frame) {
    glm::vec3 dir = frame.lightDirection;
    if (!(glm::dot(dir, dir) > 1e-12f)) return false;
    dir = glm::normalize(dir);
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    lightView = glm::lookAt(glm::vec3(0.0f), dir, up);

    // The part of the view frustum that gets shadows, in light space.
    const glm::mat4& proj = frame.camera.projection;
    const glm::mat4 inv = glm::inverse(proj * frame.camera.view);
    const float far = std::min(frame.camera.farClip, settings.shadowDistance);
    const glm::vec4 clipFar = proj * glm::vec4(0.0f, 0.0f, -far, 1.0f);
    const float zFar =
        std::abs(clipFar.w) > 1e-9f ? glm::clamp(clipFar.z / clipFar.w, -1.0f, 1.0f) : 1.0f;
    viewMin = glm::vec3(1e30f);
    viewMax = glm::vec3(-1e30f);
    for (int i = 0; i < 8; ++i) {
        const glm::vec4 ndc((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? zFar : -1.0f,
                            1.0f);
        glm::vec4 w = inv * ndc;
        if (std::abs(w.w) < 1e-9f) return false;
        const glm::vec3 l = glm::vec3(lightView * glm::vec4(glm::vec3(w) / w.w, 1.0f));
        viewMin = glm::min(viewMin, l);
        viewMax = glm::max(viewMax, l);
    }
    return true;
}

namespace {
// Light-space bounds of a world box.
void LightBounds(const glm::mat4& lightView, glm::vec3 boxMin, glm::vec3 boxMax, glm::vec3& lo,
                 glm::vec3& hi) {
    lo = glm::vec3(1e30f);
    hi = glm::vec3(-1e30f);
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 p((i & 1) ? boxMax.x : boxMin.x, (i & 2) ? boxMax.y : boxMin.y,
                          (i & 4) ? boxMax.z : boxMin.z);
        const glm::vec3 l = glm::vec3(lightView * glm::vec4(p, 1.0f));
        lo = glm::min(lo, l);
        hi = glm::max(hi, l);
    }
}
}  // namespace

bool SceneRenderer::FitMap(ShadowMap& map, glm::vec3 castMin, glm::vec3 castMax, glm::vec3 depthMin,
                           glm::vec3 depthMax, float snap) const {
    // The map covers where the casters are and the camera looks; its depth range reaches from
    // the casters to everything that may receive their shadow.
    glm::vec3 cLo, cHi, dLo, dHi;
    LightBounds(lightView, castMin, castMax, cLo, cHi);
    LightBounds(lightView, depthMin, depthMax, dLo, dHi);
    glm::vec2 lo = glm::max(glm::vec2(viewMin), glm::vec2(cLo));
    glm::vec2 hi = glm::min(glm::vec2(viewMax), glm::vec2(cHi));
    if (!(hi.x > lo.x && hi.y > lo.y)) return false;
    const glm::vec2 pad = 0.02f * (hi - lo) + glm::vec2(0.05f);
    lo -= pad;
    hi += pad;
    if (snap > 0.0f) {
        lo = glm::floor(lo / snap) * snap;
        hi = glm::ceil(hi / snap) * snap;
    }
    const float zMin = std::min(cLo.z, dLo.z), zMax = std::max(cHi.z, dHi.z);
    const float depthPad = 0.05f * (zMax - zMin) + 0.5f;
    const glm::mat4 lightProj =
        glm::ortho(lo.x, hi.x, lo.y, hi.y, -zMax - depthPad, -zMin + depthPad);
    map.viewProjection = lightProj * lightView;
    map.texelWorld = std::max(hi.x - lo.x, hi.y - lo.y) / static_cast<float>(map.size);
    return std::isfinite(map.texelWorld);
}

// --- culling and batching ----------------------------------------------------------------

namespace {
// The six planes (x, y, z, w; inside where dot >= 0) of the volume a view-projection maps to
// the clip cube.
void FrustumPlanes(const glm::mat4& m, glm::vec4* planes) {
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    const glm::vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const float len = glm::length(glm::vec3(raw[i]));
        planes[i] = len > 0.0f ? raw[i] / len : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    }
}

// FNV-1a over raw bytes: a still caster that changes in any way changes the key.
void Mix(std::uint64_t& h, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}
}  // namespace

std::uint64_t StaticShadowKey(const glm::mat4& lightViewProjection, int mapSize,
                              const MeshDraw* const* casters, std::size_t count) {
    std::uint64_t h = 14695981039346656037ull;
    Mix(h, &lightViewProjection, sizeof(glm::mat4));
    Mix(h, &mapSize, sizeof(mapSize));
    for (std::size_t i = 0; i < count; ++i) {
        const MeshDraw& m = *casters[i];
        Mix(h, &m.shape, sizeof(m.shape));
        Mix(h, &m.world, sizeof(glm::mat4));
    }
    Mix(h, &count, sizeof(count));
    return h;
}

void NearFirstOrder(const DepthRange* ranges, std::size_t count,
                    std::vector<std::uint32_t>& order) {
    // Insertion from the back, each draw passing only draws wholly behind it. Stopping at the
    // first that is not keeps every pair that could share a depth in the scene's order.
    constexpr std::size_t kMaxPasses = 64;  // bounds the cost; stopping early is always safe
    order.clear();
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = order.size();
        order.push_back(static_cast<std::uint32_t>(i));
        const float farthest = ranges[i].farthest;
        while (at > 0 && order.size() - at <= kMaxPasses &&
               farthest < ranges[order[at - 1]].nearest) {
            order[at] = order[at - 1];
            --at;
        }
        order[at] = static_cast<std::uint32_t>(i);
    }
}

int SceneRenderer::Collect(const glm::vec4* planes, Pass pass) {
    auto inside = [&](const Candidate& c) {
        if (pass != Pass::Lit) {
            if (!c.castsShadow) return false;
            if (c.isStatic != (pass == Pass::StaticShadow)) return false;
        }
        for (int i = 0; i < 6; ++i)
            if (glm::dot(glm::vec3(planes[i]), c.centre) + planes[i].w < -c.radius) return false;
        return true;
    };
    bucketCounts.assign(kBucketCount, 0);
    bucketRange.assign(kBucketCount, DepthRange{1e30f, -1e30f});
    int total = 0;
    for (const Candidate& c : candidates) {
        if (!inside(c)) continue;
        const auto k = static_cast<std::size_t>(c.bucket);
        ++bucketCounts[k];
        bucketRange[k].nearest = std::min(bucketRange[k].nearest, c.range.nearest);
        bucketRange[k].farthest = std::max(bucketRange[k].farthest, c.range.farthest);
        ++total;
    }
    const std::size_t firstBatch = batches.size();
    std::size_t offset = 0;
    for (int k = 0; k < kBucketCount; ++k) {
        const auto ku = static_cast<std::size_t>(k);
        const int count = bucketCounts[ku];
        if (count > 0) {
            batches.push_back({(k / 2) % kShapeCount, instances.size() + offset, count,
                               (k % 2) == 1, k >= kShapeCount * 2, pass, bucketRange[ku]});
        }
        bucketCounts[ku] = static_cast<int>(offset);  // next free slot
        offset += static_cast<std::size_t>(count);
    }
    // Which candidate goes where: the scene's order inside each bucket...
    placed.resize(offset);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        if (!inside(c)) continue;
        placed[static_cast<std::size_t>(bucketCounts[static_cast<std::size_t>(c.bucket)]++)] =
            static_cast<std::uint32_t>(i);
    }
    // ...then, for the lit pass, opaque instances nearest first as far as ties allow.
    if (pass == Pass::Lit && settings.frontToBack) {
        for (std::size_t b = firstBatch; b < batches.size(); ++b) {
            if (batches[b].transparent || batches[b].count < 2) continue;
            const std::size_t first = batches[b].first - instances.size();
            const auto count = static_cast<std::size_t>(batches[b].count);
            ranges.clear();
            for (std::size_t i = 0; i < count; ++i)
                ranges.push_back(candidates[placed[first + i]].range);
            NearFirstOrder(ranges.data(), count, order);
            reordered.assign(placed.begin() + static_cast<std::ptrdiff_t>(first),
                             placed.begin() + static_cast<std::ptrdiff_t>(first + count));
            for (std::size_t i = 0; i < count; ++i) placed[first + i] = reordered[order[i]];
        }
    }
    const std::size_t base = instances.size();
    instances.resize(base + offset);
    for (std::size_t i = 0; i < offset; ++i) {
        const Candidate& c = candidates[placed[i]];
        const MeshDraw& m = *c.mesh;
        Instance& inst = instances[base + i];
        inst.world = m.world;
        inst.color = glm::clamp(m.color, 0.0f, 1.0f);
        // The cofactor matrix turns normals like the inverse transpose but stays defined for a
        // node flattened to zero thickness; its sign must follow the mirror.
        const glm::vec3 c0(m.world[0]), c1(m.world[1]), c2(m.world[2]);
        const float sign = c.mirrored ? -1.0f : 1.0f;
        inst.normal0 = glm::vec4(sign * glm::cross(c1, c2), 0.0f);
        inst.normal1 = glm::vec4(sign * glm::cross(c2, c0), 0.0f);
        inst.normal2 = glm::vec4(sign * glm::cross(c0, c1), 0.0f);
    }
    return total;
}

// --- the frame ---------------------------------------------------------------------------

const ShaderProgram& SceneRenderer::LitProgram(int shadowMode) {
    auto& slot = litPrograms[static_cast<std::size_t>(shadowMode & 3)];
    if (!slot && !litFailed[static_cast<std::size_t>(shadowMode & 3)]) {
        std::string error;
        slot = ShaderProgram::Create("scene", Vertex(kLitVertex, shadowMode & 3),
                                     LitFragment(shadowMode & 3, settings.shadowTaps), &error);
        if (!slot) {
            // Unshadowed beats not drawing at all.
            Log::Error("scene shader with shadows: " + error);
            litFailed[static_cast<std::size_t>(shadowMode & 3)] = true;
        }
    }
    return slot ? *slot : *litPrograms[0];
}

void SceneRenderer::RenderShadow(const ShadowMap& map, Pass pass, DrawCounters& counters) {
    glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
    glViewport(0, 0, map.size, map.size);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    shadowProgram->Use();
    glUniformMatrix4fv(shadowProgram->Uniform("uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(map.viewProjection));
    DrawBatches(*shadowProgram, pass, counters);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::Draw(const RenderFrame& frame, glm::ivec2 drawable, DrawCounters& counters,
                         unsigned targetFramebuffer) {
    // What the culling mask lets through, with the bucket it sorts into: opaque before
    // transparent, then shape, then mirrored (a negative scale flips the winding) or not.
    candidates.clear();
    staticCasters.clear();
    glm::vec3 allMin(1e30f), allMax(-1e30f);  // every caster
    glm::vec3 stillMin(1e30f), stillMax(-1e30f), movingMin(1e30f), movingMax(-1e30f);
    const glm::vec3 eye = frame.camera.position;
    const glm::vec3 forward = -glm::vec3(glm::row(frame.camera.view, 2));
    for (const MeshDraw& m : frame.meshes) {
        const int shape = static_cast<int>(m.shape);
        if (shape < 1 || shape > kShapeCount) continue;
        if (m.layer < 0 || m.layer > 31) continue;
        if (!(frame.camera.cullingMask & (1u << static_cast<unsigned>(m.layer)))) continue;
        if (!(m.color.a > 0.001f)) continue;
        const glm::vec3 c0(m.world[0]), c1(m.world[1]), c2(m.world[2]);
        const bool mirrored = glm::dot(glm::cross(c0, c1), c2) < 0.0f;
        const int transparent = m.color.a < 0.999f ? 1 : 0;
        const glm::vec3 centre(m.world[3]);
        const glm::vec3 extent = 0.5f * (glm::abs(c0) + glm::abs(c1) + glm::abs(c2));
        const bool casts = m.color.a >= 0.5f;
        const float radius = glm::length(extent);
        const float depth = glm::dot(centre - eye, forward);
        candidates.push_back({&m,
                              (transparent * kShapeCount + shape - 1) * 2 + (mirrored ? 1 : 0),
                              mirrored,
                              casts,
                              m.isStatic,
                              transparent == 1,
                              centre,
                              radius,
                              {depth - radius, depth + radius}});
        if (casts) {
            allMin = glm::min(allMin, centre - extent);
            allMax = glm::max(allMax, centre + extent);
            glm::vec3& lo = m.isStatic ? stillMin : movingMin;
            glm::vec3& hi = m.isStatic ? stillMax : movingMax;
            lo = glm::min(lo, centre - extent);
            hi = glm::max(hi, centre + extent);
            if (m.isStatic) staticCasters.push_back(&m);
        }
    }
    instances.clear();
    batches.clear();
    glm::vec4 planes[6];
    const bool lightFits = settings.shadows && allMax.x >= allMin.x && FitLight(frame);

    // Still casters: drawn into their map only when the light, the view's fit or a caster
    // changed since the map was drawn.
    bool drawStatic = false;
    staticMap->valid = staticMap->valid && lightFits && stillMax.x >= stillMin.x;
    if (lightFits && stillMax.x >= stillMin.x) {
        ShadowMap fitted = *staticMap;
        // Fitted to still things only, so a car driving in does not move this map, and its edges
        // kept on a grid, so a camera gliding between stations redraws it only now and then.
        if (FitMap(fitted, stillMin, stillMax, stillMin, stillMax,
                   settings.shadowDistance / 32.0f)) {
            const std::uint64_t key = StaticShadowKey(fitted.viewProjection, fitted.size,
                                                      staticCasters.data(), staticCasters.size());
            if (!staticMap->valid || key != staticKey) {
                *staticMap = fitted;
                FrustumPlanes(staticMap->viewProjection, planes);
                staticMap->valid = Collect(planes, Pass::StaticShadow) > 0;
                drawStatic = staticMap->valid;
                staticKey = key;
            }
        } else {
            staticMap->valid = false;
        }
    }
    // Moving casters: a small map fitted around them, drawn every frame.
    dynamicMap->valid = false;
    if (lightFits && movingMax.x >= movingMin.x &&
        FitMap(*dynamicMap, movingMin, movingMax, allMin, allMax)) {
        FrustumPlanes(dynamicMap->viewProjection, planes);
        dynamicMap->valid = Collect(planes, Pass::DynamicShadow) > 0;
    }
    const glm::mat4 viewProjection = frame.camera.projection * frame.camera.view;
    FrustumPlanes(viewProjection, planes);
    const std::size_t firstLit = batches.size();
    const int total = Collect(planes, Pass::Lit);
    counters.meshes += total;
    // Opaque draws nearest first so hidden pixels fail the depth test before they are shaded;
    // blended ones stay last, in order. Coplanar faces that overlap (a roof slab on its box)
    // settle their tie by drawing order, so nothing passes a draw whose depth range meets its
    // own (NearFirstOrder): batches here, instances inside a batch in Collect.
    if (settings.frontToBack) {
        const auto lit = static_cast<std::ptrdiff_t>(firstLit);
        // Buckets put every opaque batch before the blended ones already.
        const auto opaqueEnd = std::partition_point(batches.begin() + lit, batches.end(),
                                                    [](const Batch& b) { return !b.transparent; });
        const auto opaque = static_cast<std::size_t>(opaqueEnd - (batches.begin() + lit));
        ranges.clear();
        for (std::size_t i = 0; i < opaque; ++i) ranges.push_back(batches[firstLit + i].range);
        NearFirstOrder(ranges.data(), opaque, order);
        reorderedBatches.assign(batches.begin() + lit, opaqueEnd);
        for (std::size_t i = 0; i < opaque; ++i) batches[firstLit + i] = reorderedBatches[order[i]];
    }

    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const std::size_t bytes = instances.size() * sizeof(Instance);
    if (bytes > instanceCapacity) {
        instanceCapacity = std::max(bytes, instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    if (bytes > 0)
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    if (drawStatic) {
        RenderShadow(*staticMap, Pass::StaticShadow, counters);
        ++counters.shadowMapsDrawn;
    }
    if (dynamicMap->valid) RenderShadow(*dynamicMap, Pass::DynamicShadow, counters);
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);

    glViewport(0, 0, drawable.x, drawable.y);
    const glm::vec4 clear = glm::clamp(frame.camera.clearColor, 0.0f, 1.0f);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (total == 0) {
        glDisable(GL_DEPTH_TEST);
        return;
    }

    const bool useStatic = staticMap->valid, useDynamic = dynamicMap->valid;
    const ShaderProgram& p = LitProgram((useStatic ? 1 : 0) | (useDynamic ? 2 : 0));
    p.Use();
    glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glm::vec3 toLight = -frame.lightDirection;
    toLight = glm::dot(toLight, toLight) > 1e-12f ? glm::normalize(toLight) : glm::vec3(0, 1, 0);
    glUniform3fv(p.Uniform("uToLight"), 1, glm::value_ptr(toLight));
    glUniform3fv(p.Uniform("uLightColor"), 1, glm::value_ptr(frame.lightColor));
    glUniform3fv(p.Uniform("uAmbient"), 1, glm::value_ptr(frame.ambient));
    glUniform3fv(p.Uniform("uCameraPos"), 1, glm::value_ptr(frame.camera.position));
    glUniformMatrix4fv(p.Uniform("uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(staticMap->viewProjection));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, useStatic ? staticMap->texture : 0);
    glUniform1i(p.Uniform("uShadowMap"), 0);
    glUniform1f(p.Uniform("uShadowTexel"), 1.0f / static_cast<float>(std::max(staticMap->size, 1)));
    glUniform1f(p.Uniform("uNormalOffset"), 1.5f * staticMap->texelWorld);
    glUniformMatrix4fv(p.Uniform("uDynamicViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(dynamicMap->viewProjection));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, useDynamic ? dynamicMap->texture : 0);
    glUniform1i(p.Uniform("uDynamicMap"), 1);
    glUniform1f(p.Uniform("uDynamicTexel"),
                1.0f / static_cast<float>(std::max(dynamicMap->size, 1)));
    glUniform1f(p.Uniform("uDynamicOffset"), 1.5f * dynamicMap->texelWorld);
    const float fadeEnd = std::min(frame.camera.farClip, settings.shadowDistance);
    glUniform1f(p.Uniform("uShadowFadeStart"), 0.85f * fadeEnd);
    glUniform1f(p.Uniform("uShadowFadeEnd"), fadeEnd);
    DrawBatches(p, Pass::Lit, counters);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_DEPTH_TEST);
}
