/*
 * Keeps recent frame times in a ring buffer and running sums of the draw counters, and turns both
 * into averages and a one-line summary. The time statistics cover the window only, while the
 * counter means cover every frame accepted since the last Reset.
 */
#include "render/FrameStats.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

FrameStats::FrameStats(int window) {
    // At least one slot, since AddFrame takes a remainder by the size.
    times.assign(static_cast<std::size_t>(std::max(window, 1)), 0.0);
    scratch.reserve(times.size());
}

void FrameStats::AddFrame(double frameMs, const DrawCounters& counters) {
    // A negative, NaN or infinite time is a caller's clock hiccup; it must not poison the mean.
    if (!(frameMs >= 0.0) || std::isinf(frameMs)) return;
    times[static_cast<std::size_t>(next)] = frameMs;
    next = (next + 1) % static_cast<int>(times.size());
    count = std::min(count + 1, static_cast<int>(times.size()));
    ++total;
    last = counters;
    drawCallSum += counters.drawCalls;
    triangleSum += static_cast<double>(counters.triangles);
    ++counterFrames;
}

void FrameStats::Reset() {
    // The old times stay in the buffer; a count of zero hides them until they are overwritten.
    next = 0;
    count = 0;
    total = 0;
    drawCallSum = 0.0;
    triangleSum = 0.0;
    counterFrames = 0;
    last = {};
}

double FrameStats::MeanMs() const {
    if (count == 0) return 0.0;
    double sum = 0.0;
    // The filled slots are the first count ones, before the ring wraps and after, when count
    // equals the size.
    for (int i = 0; i < count; ++i) sum += times[static_cast<std::size_t>(i)];
    return sum / count;
}

double FrameStats::P99Ms() const {
    if (count == 0) return 0.0;
    // Nearest-rank: the smallest time with at least 99% of the frames at or below it.
    std::vector<double>& work = scratch;
    // nth_element reorders its input, so it works on a copy: reordering times itself would change
    // which frame is overwritten next. The copy is shared by const calls, so two threads must not
    // run this on one object together.
    work.assign(times.begin(), times.begin() + count);
    // With 200 frames the rank is ceil(198) - 1 = 197, which leaves two frames above it; with 50
    // it is ceil(49.5) - 1 = 49, the slowest frame.
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * count)) - 1;
    std::nth_element(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(rank), work.end());
    return work[rank];
}

double FrameStats::MaxMs() const {
    if (count == 0) return 0.0;
    return *std::max_element(times.begin(), times.begin() + count);
}

double FrameStats::MeanDrawCalls() const {
    return counterFrames ? drawCallSum / static_cast<double>(counterFrames) : 0.0;
}

double FrameStats::MeanTriangles() const {
    return counterFrames ? triangleSum / static_cast<double>(counterFrames) : 0.0;
}

std::string FrameStats::Summary() const {
    return fmt::format(
        "{} frames: mean {:.2f} ms, p99 {:.2f} ms, max {:.2f} ms, {:.0f} draw calls, {:.0f} "
        "triangles",
        total, MeanMs(), P99Ms(), MaxMs(), MeanDrawCalls(), MeanTriangles());
}
