// The bounds every content file is held to. A file past one of them is refused with the
// usual one-line error rather than left to exhaust memory or the stack.
#pragma once

#include <cstddef>

namespace ContentLimits {
// The largest scene we ship is under 200 KB; anything this size is a mistake or an attack.
inline constexpr std::size_t kMaxFileBytes = 8u * 1024u * 1024u;
// Arrays and objects inside each other. Our deepest file nests 16; copies and walks of a
// document recurse once per level, so the bound keeps them far from the stack's end.
inline constexpr int kMaxJsonDepth = 128;
// Nodes inside each other in one build (through children and templates).
inline constexpr int kMaxNodeDepth = 64;
// Nodes one scene or one template copy may build, templates expanded. Main builds about 700.
inline constexpr int kMaxNodes = 20000;
// Any time, duration or exit time in seconds: a level is minutes long, not centuries.
inline constexpr float kMaxSeconds = 3600.0f;
// Playback speeds of animation states.
inline constexpr float kMaxSpeed = 100.0f;
}  // namespace ContentLimits
