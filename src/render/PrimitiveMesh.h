// PrimitiveMesh: the unit-sized shapes the scene is built from, generated in code.
//
// Every shape is centred on the origin and spans the cube [-0.5, 0.5]^3 (the torus: outer
// diameter 1 around Y, a tube 0.3 thick; plane and quad are flat); a node's scale makes it
// the size it needs. Cylinder, cone (apex up), capsule and torus stand on the Y axis. Triangles
// wind counter-clockwise seen from outside; normals are unit length.
//
// Rounded boxes and capsules keep round corners round under any scale: their vertices hold an
// "inner" point c (in the unit cube) and an outward direction n, and the final point in scaled
// space is c * (S - 2r) + n * r, where S is the node's scale and r the rounding radii for that
// scale (RoundingRadii). The vertex shader does this; Expand() is the same maths on the CPU.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/RenderFrame.h"

enum class MeshRounding : std::uint8_t { None, RoundedBox, Capsule };

struct MeshVertex {
    glm::vec3 position;  // the point, or the inner point c of a rounded shape
    glm::vec3 normal;    // the normal, or the rounding direction n
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    MeshRounding rounding = MeshRounding::None;
    bool twoSided = false;  // open surfaces (plane, quad) are seen from both sides
};

class PrimitiveMesh {
public:
    static MeshData Build(MeshShape shape);

    // Rounding radii in scaled space for a node scale (zero for unrounded shapes).
    static glm::vec3 RoundingRadii(MeshRounding rounding, glm::vec3 scale);
    // The vertex position in the node's local (unit) space for a node scale, as the vertex
    // shader computes it; the world point is world * vec4(Expand(...), 1).
    static glm::vec3 Expand(const MeshVertex& v, MeshRounding rounding, glm::vec3 scale);

    // Rounded box edge radius as a share of its smallest side.
    static constexpr float kRoundedBoxShare = 0.18f;
};
