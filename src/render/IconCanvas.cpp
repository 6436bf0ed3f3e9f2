/*
 * Sets up a transparent canvas and computes the signed distances, in icon units, that Fill and
 * Erase sample at pixel centres to get coverage.
 */
#include "render/IconCanvas.h"

#include <algorithm>

// At least one pixel, because Paint divides by the size.
IconCanvas::IconCanvas(int size) : size(std::max(size, 1)) {
    pixels.assign(static_cast<std::size_t>(this->size * this->size), glm::vec4(0.0f));
}

float IconCanvas::Box(glm::vec2 p, glm::vec2 min, glm::vec2 max, float radius) {
    const glm::vec2 c = 0.5f * (min + max);
    const glm::vec2 half = 0.5f * (max - min);
    // Measured from the box shrunk by the radius; subtracting the radius at the end grows it back
    // with round corners.
    const glm::vec2 q = glm::abs(p - c) - half + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float IconCanvas::Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float thickness) {
    const glm::vec2 pa = p - a, ba = b - a;
    const float len2 = glm::dot(ba, ba);
    // A zero-length segment becomes a round dot at a.
    const float h = len2 > 0.0f ? glm::clamp(glm::dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(pa - ba * h) - 0.5f * thickness;
}

float IconCanvas::Polygon(glm::vec2 p, const std::vector<glm::vec2>& v) {
    if (v.size() < 3) return 1e9f;
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const glm::vec2 e = v[j] - v[i];
        const glm::vec2 w = p - v[i];
        const glm::vec2 b = w - e * glm::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // Crossing count by the even-odd rule decides inside.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // Each crossing flips the sign, so an odd count ends negative, meaning inside.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// With y down a positive angle turns the shape clockwise: at 90 degrees about the origin, (0, 1)
// samples the shape at (1, 0).
glm::vec2 IconCanvas::Rotate(glm::vec2 p, glm::vec2 c, float angle) {
    const float cs = std::cos(-angle), sn = std::sin(-angle);
    const glm::vec2 d = p - c;
    return c + glm::vec2(cs * d.x - sn * d.y, sn * d.x + cs * d.y);
}
