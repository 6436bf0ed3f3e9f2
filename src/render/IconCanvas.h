// IconCanvas: a tiny antialiased vector painter for the icon atlas. Shapes are signed distance
// functions in icon units (the cell is [0,1]^2, y down); coverage is the distance converted to
// pixels, so every edge gets one pixel of smooth falloff at any cell size.
#pragma once

#include <cmath>
#include <vector>

#include <glm/glm.hpp>

class IconCanvas {
public:
    explicit IconCanvas(int size);

    int Size() const { return size; }
    // Premultiplied RGBA, row-major from the top.
    const std::vector<glm::vec4>& Pixels() const { return pixels; }
    glm::vec4 At(int x, int y) const { return pixels[static_cast<std::size_t>(y * size + x)]; }

    // Paints colour (straight alpha) over everything inside sdf < 0.
    template <typename Sdf>
    void Fill(Sdf&& sdf, glm::vec4 color) {
        Paint(sdf, [&](glm::vec4& dst, float cov) {
            const float a = color.a * cov;
            dst = glm::vec4(glm::vec3(color) * a, a) + dst * (1.0f - a);
        });
    }
    // Makes everything inside sdf < 0 transparent again (holes).
    template <typename Sdf>
    void Erase(Sdf&& sdf) {
        Paint(sdf, [&](glm::vec4& dst, float cov) { dst *= 1.0f - cov; });
    }

    // Distance functions. Negative inside.
    static float Circle(glm::vec2 p, glm::vec2 c, float r) { return glm::length(p - c) - r; }
    static float Ring(glm::vec2 p, glm::vec2 c, float r, float thickness) {
        return std::abs(glm::length(p - c) - r) - 0.5f * thickness;
    }
    // Axis-aligned box from min to max corner with rounded corners.
    static float Box(glm::vec2 p, glm::vec2 min, glm::vec2 max, float radius = 0.0f);
    // A stroke from a to b with round caps.
    static float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float thickness);
    // Any simple polygon (either winding).
    static float Polygon(glm::vec2 p, const std::vector<glm::vec2>& points);
    // p turned by -angle around c (to draw a shape turned by +angle).
    static glm::vec2 Rotate(glm::vec2 p, glm::vec2 c, float angle);

private:
    template <typename Sdf, typename Blend>
    void Paint(Sdf& sdf, Blend blend) {
        const float inv = 1.0f / static_cast<float>(size);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const glm::vec2 p((static_cast<float>(x) + 0.5f) * inv,
                                  (static_cast<float>(y) + 0.5f) * inv);
                const float cov = glm::clamp(0.5f - sdf(p) * static_cast<float>(size), 0.0f, 1.0f);
                if (cov > 0.0f) blend(pixels[static_cast<std::size_t>(y * size + x)], cov);
            }
        }
    }

    int size;
    std::vector<glm::vec4> pixels;
};
