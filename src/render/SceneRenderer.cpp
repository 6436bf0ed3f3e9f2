// SceneRenderer.cpp: draws a RenderFrame's meshes with OpenGL 3.3: one instanced draw per
// shape and winding, lit, with an optional shadow map.
//
// Sections, in file order:
//   shaders                the vertex transform both programs share; the lit and shadow programs
//   GPU records            shape meshes, per-instance data, batches
//   setup and teardown     Create: programs, shape buffers, the shadow framebuffer
//   drawing batches        instance attributes re-pointed per batch; one pass of batches
//   the shadow fit         the light's view fitted around the scene
//   culling and batching   frustum planes; visible meshes sorted into shape buckets
//   the frame              Draw: shadow pass, then the lit pass, with the counters

#include "render/SceneRenderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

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

const char* kLitVertex = R"(
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vec3 p, n;
    Place(p, n);
    vWorld = p;
    vNormal = n;
    vColor = iColor;
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform int uShadows;
uniform mat4 uLightViewProjection;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uNormalOffset;
uniform float uShadowFadeStart;
uniform float uShadowFadeEnd;
out vec4 fragColor;

float Shadow(vec3 p, vec3 n) {
    if (uShadows == 0) return 1.0;
    // Pushing the lookup out along the normal keeps flat floors free of acne at grazing light.
    vec4 s = uLightViewProjection * vec4(p + n * uNormalOffset, 1.0);
    vec3 c = s.xyz / s.w * 0.5 + 0.5;
    if (c.z >= 1.0 || c.x <= 0.0 || c.y <= 0.0 || c.x >= 1.0 || c.y >= 1.0) return 1.0;
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(c.xy + vec2(x, y) * uShadowTexel, c.z));
    float fade = smoothstep(uShadowFadeStart, uShadowFadeEnd, distance(p, uCameraPos));
    return mix(sum / 9.0, 1.0, fade);
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 albedo = pow(max(vColor.rgb, vec3(0.0)), vec3(2.2));
    float ndl = dot(n, uToLight);
    float lit = ndl > 0.0 ? ndl * Shadow(vWorld, n) : 0.0;
    // Sky from above, a warmer, dimmer bounce from the ground.
    float up = n.y * 0.5 + 0.5;
    vec3 ambient = uAmbient * mix(vec3(0.78, 0.74, 0.7), vec3(1.08, 1.08, 1.12), up);
    vec3 v = normalize(uCameraPos - vWorld);
    vec3 h = normalize(uToLight + v);
    float specular = pow(max(dot(n, h), 0.0), 40.0) * 0.12 * lit;
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.06;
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

std::string Vertex(const char* body) {
    return std::string("#version 330 core\n") + kTransformGlsl + body;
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
    bool shadowPass;  // which pass the batch belongs to
};

// --- setup and teardown ------------------------------------------------------------------

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer() {
    for (ShapeMesh& m : shapes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
}

std::unique_ptr<SceneRenderer> SceneRenderer::Create(const SceneSettings& settings,
                                                     std::string* error) {
    std::unique_ptr<SceneRenderer> r(new SceneRenderer());
    r->settings = settings;
    r->settings.shadowMapSize = std::clamp(settings.shadowMapSize, 256, 8192);
    r->litProgram = ShaderProgram::Create("scene", Vertex(kLitVertex), kLitFragment, error);
    if (!r->litProgram) return nullptr;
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

    if (r->settings.shadows) {
        const int size = r->settings.shadowMapSize;
        glGenTextures(1, &r->shadowTexture);
        glBindTexture(GL_TEXTURE_2D, r->shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &r->shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, r->shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, r->shadowTexture,
                               0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        // A driver that cannot render to a depth texture just gets no shadows.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            r->settings.shadows = false;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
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

void SceneRenderer::DrawBatches(const ShaderProgram& program, bool shadowPass,
                                DrawCounters& counters) {
    const int roundingLoc = program.Uniform("uRounding");
    glUniform1f(program.Uniform("uRoundShare"), PrimitiveMesh::kRoundedBoxShare);
    for (const Batch& b : batches) {
        if (b.shadowPass != shadowPass) continue;
        const ShapeMesh& mesh = shapes[static_cast<std::size_t>(b.shape)];
        if (!shadowPass) {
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

bool SceneRenderer::FitShadow(const RenderFrame& frame, glm::vec3 sceneMin, glm::vec3 sceneMax) {
    glm::vec3 dir = frame.lightDirection;
    if (!(glm::dot(dir, dir) > 1e-12f)) return false;
    dir = glm::normalize(dir);
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 lightView = glm::lookAt(glm::vec3(0.0f), dir, up);

    // The part of the view frustum that gets shadows, in light space.
    const glm::mat4& proj = frame.camera.projection;
    const glm::mat4 inv = glm::inverse(proj * frame.camera.view);
    const float far = std::min(frame.camera.farClip, settings.shadowDistance);
    const glm::vec4 clipFar = proj * glm::vec4(0.0f, 0.0f, -far, 1.0f);
    const float zFar =
        std::abs(clipFar.w) > 1e-9f ? glm::clamp(clipFar.z / clipFar.w, -1.0f, 1.0f) : 1.0f;
    glm::vec3 fMin(1e30f), fMax(-1e30f);
    for (int i = 0; i < 8; ++i) {
        const glm::vec4 ndc((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? zFar : -1.0f,
                            1.0f);
        glm::vec4 w = inv * ndc;
        if (std::abs(w.w) < 1e-9f) return false;
        const glm::vec3 l = glm::vec3(lightView * glm::vec4(glm::vec3(w) / w.w, 1.0f));
        fMin = glm::min(fMin, l);
        fMax = glm::max(fMax, l);
    }
    glm::vec3 sMin(1e30f), sMax(-1e30f);
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 p((i & 1) ? sceneMax.x : sceneMin.x, (i & 2) ? sceneMax.y : sceneMin.y,
                          (i & 4) ? sceneMax.z : sceneMin.z);
        const glm::vec3 l = glm::vec3(lightView * glm::vec4(p, 1.0f));
        sMin = glm::min(sMin, l);
        sMax = glm::max(sMax, l);
    }
    glm::vec2 lo = glm::max(glm::vec2(fMin), glm::vec2(sMin));
    glm::vec2 hi = glm::min(glm::vec2(fMax), glm::vec2(sMax));
    if (!(hi.x > lo.x && hi.y > lo.y)) return false;
    const glm::vec2 pad = 0.02f * (hi - lo) + glm::vec2(0.05f);
    lo -= pad;
    hi += pad;
    const float depthPad = 0.05f * (sMax.z - sMin.z) + 0.5f;
    const glm::mat4 lightProj =
        glm::ortho(lo.x, hi.x, lo.y, hi.y, -sMax.z - depthPad, -sMin.z + depthPad);
    lightViewProjection = lightProj * lightView;
    shadowTexelWorld =
        std::max(hi.x - lo.x, hi.y - lo.y) / static_cast<float>(settings.shadowMapSize);
    return std::isfinite(shadowTexelWorld);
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
}  // namespace

struct SceneRenderer::Candidate {
    const MeshDraw* mesh;
    int bucket;
    bool mirrored;
    bool castsShadow;
    glm::vec3 centre;
    float radius;
};

int SceneRenderer::Collect(const glm::vec4* planes, bool shadowPass) {
    auto inside = [&](const Candidate& c) {
        if (shadowPass && !c.castsShadow) return false;
        for (int i = 0; i < 6; ++i)
            if (glm::dot(glm::vec3(planes[i]), c.centre) + planes[i].w < -c.radius) return false;
        return true;
    };
    bucketCounts.assign(kBucketCount, 0);
    int total = 0;
    for (const Candidate& c : candidates) {
        if (!inside(c)) continue;
        ++bucketCounts[static_cast<std::size_t>(c.bucket)];
        ++total;
    }
    std::size_t offset = instances.size();
    for (int k = 0; k < kBucketCount; ++k) {
        const int count = bucketCounts[static_cast<std::size_t>(k)];
        if (count > 0) {
            batches.push_back({(k / 2) % kShapeCount, offset, count, (k % 2) == 1,
                               k >= kShapeCount * 2, shadowPass});
        }
        bucketCounts[static_cast<std::size_t>(k)] = static_cast<int>(offset);  // next free slot
        offset += static_cast<std::size_t>(count);
    }
    instances.resize(offset);
    for (const Candidate& c : candidates) {
        if (!inside(c)) continue;
        const MeshDraw& m = *c.mesh;
        Instance& inst =
            instances[static_cast<std::size_t>(bucketCounts[static_cast<std::size_t>(c.bucket)]++)];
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

void SceneRenderer::Draw(const RenderFrame& frame, glm::ivec2 drawable, DrawCounters& counters) {
    // What the culling mask lets through, with the bucket it sorts into: opaque before
    // transparent, then shape, then mirrored (a negative scale flips the winding) or not.
    candidates.clear();
    glm::vec3 sceneMin(1e30f), sceneMax(-1e30f);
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
        candidates.push_back({&m, (transparent * kShapeCount + shape - 1) * 2 + (mirrored ? 1 : 0),
                              mirrored, casts, centre, glm::length(extent)});
        if (casts) {
            sceneMin = glm::min(sceneMin, centre - extent);
            sceneMax = glm::max(sceneMax, centre + extent);
        }
    }

    instances.clear();
    batches.clear();
    glm::vec4 planes[6];
    shadowValid =
        settings.shadows && sceneMax.x >= sceneMin.x && FitShadow(frame, sceneMin, sceneMax);
    if (shadowValid) {
        FrustumPlanes(lightViewProjection, planes);
        shadowValid = Collect(planes, true) > 0;
    }
    const glm::mat4 viewProjection = frame.camera.projection * frame.camera.view;
    FrustumPlanes(viewProjection, planes);
    const int total = Collect(planes, false);
    counters.meshes += total;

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
    if (shadowValid) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, settings.shadowMapSize, settings.shadowMapSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        shadowProgram->Use();
        glUniformMatrix4fv(shadowProgram->Uniform("uLightViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(lightViewProjection));
        DrawBatches(*shadowProgram, true, counters);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    glViewport(0, 0, drawable.x, drawable.y);
    const glm::vec4 clear = glm::clamp(frame.camera.clearColor, 0.0f, 1.0f);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (total == 0) {
        glDisable(GL_DEPTH_TEST);
        return;
    }

    const ShaderProgram& p = *litProgram;
    p.Use();
    glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glm::vec3 toLight = -frame.lightDirection;
    toLight = glm::dot(toLight, toLight) > 1e-12f ? glm::normalize(toLight) : glm::vec3(0, 1, 0);
    glUniform3fv(p.Uniform("uToLight"), 1, glm::value_ptr(toLight));
    glUniform3fv(p.Uniform("uLightColor"), 1, glm::value_ptr(frame.lightColor));
    glUniform3fv(p.Uniform("uAmbient"), 1, glm::value_ptr(frame.ambient));
    glUniform3fv(p.Uniform("uCameraPos"), 1, glm::value_ptr(frame.camera.position));
    glUniform1i(p.Uniform("uShadows"), shadowValid ? 1 : 0);
    glUniformMatrix4fv(p.Uniform("uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(lightViewProjection));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glUniform1i(p.Uniform("uShadowMap"), 0);
    glUniform1f(p.Uniform("uShadowTexel"), 1.0f / static_cast<float>(settings.shadowMapSize));
    glUniform1f(p.Uniform("uNormalOffset"), 1.5f * shadowTexelWorld);
    const float fadeEnd = std::min(frame.camera.farClip, settings.shadowDistance);
    glUniform1f(p.Uniform("uShadowFadeStart"), 0.85f * fadeEnd);
    glUniform1f(p.Uniform("uShadowFadeEnd"), fadeEnd);
    DrawBatches(p, false, counters);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_DEPTH_TEST);
}
