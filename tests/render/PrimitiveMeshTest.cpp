#include <gtest/gtest.h>

#include "render/PrimitiveMesh.h"

namespace {
const MeshShape kShapes[] = {MeshShape::Box,     MeshShape::RoundedBox, MeshShape::Cylinder,
                             MeshShape::Cone,    MeshShape::Sphere,     MeshShape::Torus,
                             MeshShape::Capsule, MeshShape::Plane,      MeshShape::Quad};

// The real normal of a vertex for a node scale, as the lit shader computes it.
glm::vec3 NormalFor(const MeshVertex& v, MeshRounding rounding, glm::vec3 scale) {
    if (rounding == MeshRounding::None) return glm::normalize(v.normal / scale);
    const glm::vec3 r = PrimitiveMesh::RoundingRadii(rounding, scale);
    return glm::normalize(v.normal / r);
}

class PrimitiveMeshShapes : public ::testing::TestWithParam<MeshShape> {};

TEST_P(PrimitiveMeshShapes, IsUnitSizedCentredAndWindsOutward) {
    const MeshData mesh = PrimitiveMesh::Build(GetParam());
    ASSERT_FALSE(mesh.vertices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (std::uint32_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size());

    // Checked at an odd scale too: rounded shapes must stay inside their box when stretched.
    for (glm::vec3 scale :
         {glm::vec3(1.0f), glm::vec3(4.0f, 0.2f, 2.0f), glm::vec3(0.5f, 3.0f, 1.0f)}) {
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : mesh.vertices) {
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            const glm::vec3 p = PrimitiveMesh::Expand(v, mesh.rounding, scale);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        // Half extents: everything spans the unit cube except the open surfaces and the
        // torus, whose tube is 0.3 thick.
        glm::vec3 half(0.5f);
        if (GetParam() == MeshShape::Plane) half.y = 0.0f;
        if (GetParam() == MeshShape::Quad) half.z = 0.0f;
        if (GetParam() == MeshShape::Torus) half.y = 0.15f;
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(lo[a], -half[a], 1e-4f) << "axis " << a;
            EXPECT_NEAR(hi[a], half[a], 1e-4f) << "axis " << a;
        }
        // Counter-clockwise seen from outside: the geometric normal of each triangle (in
        // scaled space) points the way its vertex normals do.
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            glm::vec3 p[3], n(0.0f);
            for (int k = 0; k < 3; ++k) {
                const MeshVertex& v = mesh.vertices[mesh.indices[t + static_cast<std::size_t>(k)]];
                p[k] = PrimitiveMesh::Expand(v, mesh.rounding, scale) * scale;
                n += NormalFor(v, mesh.rounding, scale);
            }
            const glm::vec3 face = glm::cross(p[1] - p[0], p[2] - p[0]);
            if (glm::length(face) < 1e-7f) continue;  // squashed flat by this scale
            ASSERT_GT(glm::dot(face, n), 0.0f) << "triangle " << t / 3;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllShapes, PrimitiveMeshShapes, ::testing::ValuesIn(kShapes));

TEST(PrimitiveMesh, NoneHasNoGeometry) {
    const MeshData mesh = PrimitiveMesh::Build(MeshShape::None);
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_TRUE(mesh.indices.empty());
}

TEST(PrimitiveMesh, StretchedCapsuleKeepsRoundCapsAndRoundedBoxEvenEdges) {
    // A capsule scaled (1, 3, 1) is a 1-wide tube with hemispheres of radius 0.5 at y = +-1.
    const MeshData capsule = PrimitiveMesh::Build(MeshShape::Capsule);
    const glm::vec3 s(1.0f, 3.0f, 1.0f);
    for (const MeshVertex& v : capsule.vertices) {
        const glm::vec3 p = PrimitiveMesh::Expand(v, capsule.rounding, s) * s;
        const glm::vec3 centre(0.0f, v.position.y > 0.0f ? 1.0f : -1.0f, 0.0f);
        EXPECT_NEAR(glm::length(p - centre), 0.5f, 1e-4f);
    }
    // A flat slab: the rounding radius is the same on every edge, set by the thinnest side.
    const MeshData box = PrimitiveMesh::Build(MeshShape::RoundedBox);
    const glm::vec3 slab(4.0f, 0.2f, 2.0f);
    const float r = PrimitiveMesh::kRoundedBoxShare * 0.2f;
    for (const MeshVertex& v : box.vertices) {
        const glm::vec3 p = PrimitiveMesh::Expand(v, box.rounding, slab) * slab;
        const glm::vec3 inner = glm::clamp(p, -0.5f * slab + r, 0.5f * slab - r);
        EXPECT_NEAR(glm::length(p - inner), r, 1e-4f);
    }
}
}  // namespace
