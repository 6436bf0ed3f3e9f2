// Curve: keyed values of one animated property (1 to 4 floats per key) and how to move
// between keys. Sampling never allocates.
#pragma once

#include <cstdint>
#include <vector>

enum class Interpolation : std::uint8_t {
    Linear,
    Ease,  // smoothstep between neighbouring keys: starts and ends at rest
    Step,  // holds a key's value until the next key
};

class Curve {
public:
    int width = 1;  // floats per key, 1..4
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;   // ascending
    std::vector<float> values;  // width floats per key

    bool empty() const { return times.empty(); }
    float EndTime() const { return times.empty() ? 0.0f : times.back(); }
    // Writes `width` floats. Before the first key it holds the first, after the last the last.
    void Sample(float t, float* out) const;

    static float Ease(float u) { return u * u * (3.0f - 2.0f * u); }
};
