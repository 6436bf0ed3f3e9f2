// FrameStats: what a frame cost. DrawCounters are filled by the renderer for the frame it just
// drew; FrameStats accumulates frame times (measured by the caller, who owns the clock) with
// the counters of each frame, for the on-screen overlay and for end-of-run summaries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DrawCounters {
    int drawCalls = 0;
    std::int64_t triangles = 0;
    int meshes = 0;           // mesh draws that passed the culling mask
    int uiElements = 0;       // UI rects and texts drawn
    int shadowMapsDrawn = 0;  // 1 when the still casters' shadow map was redrawn this frame
};

class FrameStats {
public:
    // Keeps the last `window` frames for the mean and the p99; older frames only count in
    // TotalFrames(). The storage is allocated once, so feeding it every frame never allocates.
    explicit FrameStats(int window = 4096);

    // Invalid times (negative, NaN, infinite) are dropped whole.
    void AddFrame(double frameMs, const DrawCounters& counters = {});
    void Reset();

    int Frames() const { return count; }  // frames inside the window
    std::int64_t TotalFrames() const { return total; }
    double MeanMs() const;
    double P99Ms() const;  // the frame time 99% of the windowed frames stay at or under
    double MaxMs() const;
    const DrawCounters& Last() const { return last; }
    double MeanDrawCalls() const;
    double MeanTriangles() const;

    // One line, e.g. "600 frames: mean 4.12 ms, p99 6.80 ms, max 7.10 ms, 9 draw calls,
    // 24310 triangles".
    std::string Summary() const;

private:
    std::vector<double> times;            // ring buffer
    mutable std::vector<double> scratch;  // for the p99 selection, reused
    int next = 0;
    int count = 0;
    std::int64_t total = 0;
    double drawCallSum = 0.0;
    double triangleSum = 0.0;
    std::int64_t counterFrames = 0;
    DrawCounters last;
};
