/*
 * Samples a curve by finding the two keys around a time and blending their values, holding the end
 * keys outside the range.
 */
#include "engine/anim/Curve.h"

#include <algorithm>

void Curve::Sample(float t, float* out) const {
    const std::size_t n = times.size();
    // An empty curve leaves out untouched, so the caller's initial values stand.
    if (n == 0) return;
    const std::size_t w = static_cast<std::size_t>(width);
    if (n == 1 || t <= times.front()) {
        std::copy_n(values.begin(), w, out);
        return;
    }
    if (t >= times.back()) {
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>((n - 1) * w), w, out);
        return;
    }
    // The last key at or before t.
    const auto it = std::upper_bound(times.begin(), times.end(), t);
    // With times 0, 1, 3 and t = 2, i is 1 and u becomes 0.5. The returns above guarantee that key
    // i + 1 exists.
    const std::size_t i = static_cast<std::size_t>(it - times.begin()) - 1;
    const float* a = values.data() + i * w;
    const float* b = a + w;
    const float span = times[i + 1] - times[i];
    float u = span > 0.0f ? (t - times[i]) / span : 1.0f;
    switch (interpolation) {
        case Interpolation::Step:
            u = 0.0f;
            break;
        case Interpolation::Ease:
            u = Ease(u);
            break;
        case Interpolation::Linear:
            break;
    }
    for (std::size_t k = 0; k < w; ++k) out[k] = a[k] + (b[k] - a[k]) * u;
}
