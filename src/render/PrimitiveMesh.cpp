/*
 * Generates the vertices and triangles of each unit shape, and does the CPU side of the rounding
 * maths. Build picks one builder, which appends vertex grids and cap discs to a fresh MeshData
 * without regard to winding. OrientTriangles then runs once over the result, turning triangles
 * outward by their normals and dropping empty ones. It places rounded vertices through Expand, so
 * a builder has to set the rounding mode and outward normals before it returns.
 */
#include "render/PrimitiveMesh.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979f;

// Builds a (rows+1) x (cols+1) vertex grid and two triangles per cell.
template <typename F>
void AddGrid(MeshData& mesh, int rows, int cols, F vertexAt) {
    // Taken before any vertex is added, so a mesh can hold several grids, each indexing its own
    // vertices.
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= cols; ++j) mesh.vertices.push_back(vertexAt(i, j));
    const auto stride = static_cast<std::uint32_t>(cols + 1);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const std::uint32_t a =
                base + static_cast<std::uint32_t>(i) * stride + static_cast<std::uint32_t>(j);
            // The cell's corners: b is one column on, c one row on, d both. With one column the
            // stride is 2, so the first cell gives triangles 0, 2, 1 and 1, 2, 3, which share the
            // diagonal and wind the same way.
            const std::uint32_t b = a + 1, c = a + stride, d = a + stride + 1;
            mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
        }
    }
}

// A flat disc (cylinder and cone caps) facing up or down.
void AddDisc(MeshData& mesh, float y, float normalY, int segments) {
    const auto centre = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back({{0.0f, y, 0.0f}, {0.0f, normalY, 0.0f}});
    // The rim's first point is repeated at the full turn, so the last triangle can use a + 1
    // without wrapping: 24 segments take 25 rim vertices plus the centre.
    for (int j = 0; j <= segments; ++j) {
        const float a = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
        mesh.vertices.push_back({{0.5f * std::cos(a), y, 0.5f * std::sin(a)}, {0, normalY, 0}});
    }
    for (int j = 0; j < segments; ++j) {
        const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(j);
        mesh.indices.insert(mesh.indices.end(), {centre, a, a + 1});
    }
}

// Unit direction in the XZ plane, going from +X towards +Z; it serves both as a position offset
// and as a side normal.
glm::vec3 Ring(float angle) {
    return {std::cos(angle), 0.0f, std::sin(angle)};
}

// Grids are easier to write without caring which way each one winds: every triangle is turned
// to face along its vertex normals, and the zero-area ones at poles and apexes are dropped.
// A tall scale keeps the straight band of a capsule from collapsing while this is judged.
void OrientTriangles(MeshData& mesh) {
    std::vector<std::uint32_t> kept;
    kept.reserve(mesh.indices.size());
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        std::array<std::uint32_t, 3> tri = {mesh.indices[t], mesh.indices[t + 1],
                                            mesh.indices[t + 2]};
        glm::vec3 p[3];
        glm::vec3 n(0.0f);
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& v = mesh.vertices[tri[static_cast<std::size_t>(k)]];
            // With scale (1, 1, 1) a capsule's radius takes up its whole height and both equator
            // rows land on y = 0. At height 3 they sit at +1/3 and -1/3, so the band has area.
            p[k] = PrimitiveMesh::Expand(v, mesh.rounding, glm::vec3(1.0f, 3.0f, 1.0f));
            n += v.normal;
        }
        const glm::vec3 face = glm::cross(p[1] - p[0], p[2] - p[0]);
        // Must come before the facing test, since a triangle without area has no usable face
        // direction.
        if (glm::dot(face, face) < 1e-14f) continue;
        // The summed vertex normals stand for outward; swapping two corners reverses the winding
        // and leaves the vertices alone.
        if (glm::dot(face, n) < 0.0f) std::swap(tri[1], tri[2]);
        kept.insert(kept.end(), tri.begin(), tri.end());
    }
    mesh.indices = std::move(kept);
}

MeshData BuildBox() {
    MeshData m;
    // Each face has its own four vertices, so normals stay flat and edges sharp. The u, v, axis
    // order is cyclic, so grids on the +1 side already face outward and those on the -1 side get
    // turned by OrientTriangles.
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            AddGrid(m, 1, 1, [&](int i, int j) {
                glm::vec3 p(0.0f), n(0.0f);
                p[axis] = 0.5f * side;
                p[u] = static_cast<float>(i) - 0.5f;
                p[v] = static_cast<float>(j) - 0.5f;
                n[axis] = side;
                return MeshVertex{p, n};
            });
        }
    }
    return m;
}

MeshData BuildRoundedBox() {
    MeshData m;
    m.rounding = MeshRounding::RoundedBox;
    // Along each face axis: the arc into the left edge, the flat middle, the arc into the right
    // edge. t is the tangent of the arc angle; 45 degrees meets the neighbouring face.
    struct Sample {
        // c is the inner point's coordinate along a face axis, t the normal's component there
        // before normalising.
        float c, t;
    };
    // Eight samples: c = -0.5 with angles -45, -30, -15, 0, then c = 0.5 with 0, 15, 30, 45. The
    // two zero-angle samples bound the flat middle.
    std::vector<Sample> samples;
    constexpr int kArcSteps = 3;
    for (int k = kArcSteps; k >= 0; --k)
        samples.push_back({-0.5f, -std::tan(0.25f * kPi * static_cast<float>(k) / kArcSteps)});
    for (int k = 0; k <= kArcSteps; ++k)
        samples.push_back({0.5f, std::tan(0.25f * kPi * static_cast<float>(k) / kArcSteps)});
    const int last = static_cast<int>(samples.size()) - 1;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            AddGrid(m, last, last, [&](int i, int j) {
                glm::vec3 c(0.0f), n(0.0f);
                c[axis] = 0.5f * side;
                n[axis] = side;
                c[u] = samples[static_cast<std::size_t>(i)].c;
                n[u] = samples[static_cast<std::size_t>(i)].t;
                c[v] = samples[static_cast<std::size_t>(j)].c;
                n[v] = samples[static_cast<std::size_t>(j)].t;
                // At a face's border t is 1 or -1, so the neighbouring face arrives at the same
                // inner point and normal and the surfaces meet without a gap.
                return MeshVertex{c, glm::normalize(n)};
            });
        }
    }
    return m;
}

MeshData BuildCylinder() {
    MeshData m;
    constexpr int kSegments = 24;
    // The side shares no vertices with the caps: its normals are horizontal, theirs vertical,
    // which keeps the rim sharp.
    AddGrid(m, 1, kSegments, [&](int i, int j) {
        const glm::vec3 r = Ring(2.0f * kPi * static_cast<float>(j) / kSegments);
        return MeshVertex{0.5f * r + glm::vec3(0.0f, static_cast<float>(i) - 0.5f, 0.0f), r};
    });
    AddDisc(m, 0.5f, 1.0f, kSegments);
    AddDisc(m, -0.5f, -1.0f, kSegments);
    return m;
}

MeshData BuildCone() {
    MeshData m;
    constexpr int kSegments = 24;
    // Radius 0.5 over height 1: the side normal leans up by atan(0.5). The apex gets one vertex
    // per segment so each keeps the normal of the middle of its slice.
    AddGrid(m, 1, kSegments, [&](int i, int j) {
        // The apex row is shifted half a segment: for the first slice the base corners are at 0
        // and 15 degrees and the apex vertex at 7.5. The second triangle of each cell has two
        // corners at the apex and is dropped later.
        const float a =
            2.0f * kPi * (static_cast<float>(j) + 0.5f * static_cast<float>(i)) / kSegments;
        const glm::vec3 r = Ring(a);
        const glm::vec3 n = glm::normalize(r + glm::vec3(0.0f, 0.5f, 0.0f));
        return i == 0 ? MeshVertex{0.5f * r + glm::vec3(0.0f, -0.5f, 0.0f), n}
                      : MeshVertex{{0.0f, 0.5f, 0.0f}, n};
    });
    AddDisc(m, -0.5f, -1.0f, kSegments);
    return m;
}

MeshData BuildSphere() {
    MeshData m;
    constexpr int kRings = 12, kSegments = 20;
    AddGrid(m, kRings, kSegments, [&](int i, int j) {
        // Latitude runs from -90 to 90 degrees in steps of 15. The first and last rows shrink to a
        // pole, leaving one real triangle per cell there.
        const float lat = kPi * (static_cast<float>(i) / kRings - 0.5f);
        const glm::vec3 r = Ring(2.0f * kPi * static_cast<float>(j) / kSegments);
        const glm::vec3 n = std::cos(lat) * r + glm::vec3(0.0f, std::sin(lat), 0.0f);
        return MeshVertex{0.5f * n, n};
    });
    return m;
}

MeshData BuildTorus() {
    MeshData m;
    constexpr int kMajor = 24, kMinor = 12;
    // The centre line lies at 0.35, so the tube reaches out to 0.35 + 0.15 = 0.5 and leaves a hole
    // of radius 0.2.
    constexpr float kTube = 0.15f, kRadius = 0.5f - kTube;
    AddGrid(m, kMajor, kMinor, [&](int i, int j) {
        const glm::vec3 r = Ring(2.0f * kPi * static_cast<float>(i) / kMajor);
        const float v = 2.0f * kPi * static_cast<float>(j) / kMinor;
        const glm::vec3 n = std::cos(v) * r + glm::vec3(0.0f, std::sin(v), 0.0f);
        return MeshVertex{kRadius * r + kTube * n, n};
    });
    return m;
}

MeshData BuildCapsule() {
    MeshData m;
    m.rounding = MeshRounding::Capsule;
    constexpr int kHalfRings = 6, kSegments = 20;
    // Rows 0..kHalfRings are the top cap (inner point on the top end of the axis), the rest the
    // bottom cap; the band between the two equator rows is the straight part.
    AddGrid(m, 2 * kHalfRings + 1, kSegments, [&](int i, int j) {
        const bool top = i <= kHalfRings;
        // Steps away from the equator: rows 0 to 6 give 6 down to 0, rows 7 to 13 give 0 up to 6.
        // Rows 6 and 7 thus share their normals and differ only in the inner point.
        const int k = top ? kHalfRings - i : i - kHalfRings - 1;
        const float lat = 0.5f * kPi * static_cast<float>(k) / kHalfRings * (top ? 1.0f : -1.0f);
        const glm::vec3 r = Ring(2.0f * kPi * static_cast<float>(j) / kSegments);
        const glm::vec3 n = std::cos(lat) * r + glm::vec3(0.0f, std::sin(lat), 0.0f);
        return MeshVertex{{0.0f, top ? 0.5f : -0.5f, 0.0f}, n};
    });
    return m;
}

MeshData BuildFlat(bool plane) {
    MeshData m;
    m.twoSided = true;
    // The single normal also decides the winding: the quad's grid already faces +Z, while the
    // plane's starts out facing -Y and is turned over.
    const glm::vec3 n = plane ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    AddGrid(m, 1, 1, [&](int i, int j) {
        const float a = static_cast<float>(i) - 0.5f, b = static_cast<float>(j) - 0.5f;
        return MeshVertex{plane ? glm::vec3(a, 0.0f, b) : glm::vec3(a, b, 0.0f), n};
    });
    return m;
}
}  // namespace

MeshData PrimitiveMesh::Build(MeshShape shape) {
    MeshData m;
    switch (shape) {
        case MeshShape::None:
            return m;
        case MeshShape::Box:
            m = BuildBox();
            break;
        case MeshShape::RoundedBox:
            m = BuildRoundedBox();
            break;
        case MeshShape::Cylinder:
            m = BuildCylinder();
            break;
        case MeshShape::Cone:
            m = BuildCone();
            break;
        case MeshShape::Sphere:
            m = BuildSphere();
            break;
        case MeshShape::Torus:
            m = BuildTorus();
            break;
        case MeshShape::Capsule:
            m = BuildCapsule();
            break;
        case MeshShape::Plane:
            m = BuildFlat(true);
            break;
        case MeshShape::Quad:
            m = BuildFlat(false);
            break;
    }
    // Needs the finished mesh, as it reads the rounding mode as well as the vertices.
    OrientTriangles(m);
    return m;
}

glm::vec3 PrimitiveMesh::RoundingRadii(MeshRounding rounding, glm::vec3 scale) {
    // Mirrored scales count by their size, and the tiny minimum keeps the division in Expand
    // finite for a zero scale.
    const glm::vec3 s = glm::max(glm::abs(scale), glm::vec3(1e-6f));
    switch (rounding) {
        case MeshRounding::None:
            return glm::vec3(0.0f);
        case MeshRounding::RoundedBox:
            // The same radius on all axes keeps the edges circular: scale (2, 1, 4) gives 0.18
            // everywhere. Being under half the smallest side, it leaves some flat face.
            return glm::vec3(kRoundedBoxShare * std::min({s.x, s.y, s.z}));
        case MeshRounding::Capsule:
            // Round across, and the caps as round as the thinner side allows.
            return {0.5f * s.x, std::min(0.5f * std::min(s.x, s.z), 0.5f * s.y), 0.5f * s.z};
    }
    return glm::vec3(0.0f);
}

glm::vec3 PrimitiveMesh::Expand(const MeshVertex& v, MeshRounding rounding, glm::vec3 scale) {
    if (rounding == MeshRounding::None) return v.position;
    const glm::vec3 s = glm::max(glm::abs(scale), glm::vec3(1e-6f));
    const glm::vec3 r = RoundingRadii(rounding, s);
    // Dividing by the scale returns the point to unit space, where the node's transform scales it
    // again. For a capsule at scale (1, 3, 1) the top equator gets y = 0.5 * (3 - 1) / 3 = 1/3 and
    // the pole (1 + 0.5) / 3 = 0.5.
    return (v.position * (s - 2.0f * r) + v.normal * r) / s;
}
