// Writing a sampled track value onto a node: shared by animators and timelines.
#pragma once

#include <string_view>

class Node;
struct AnimTrack;

// Applies the value (track.curve.width floats) of one track to the node. Returns false when
// the property is one behaviours own (not position/rotation/scale/active/color) and no
// behaviour of the node took it.
bool ApplyTrackValue(Node& n, const AnimTrack& track, const float* v);

// Resolves a track or timeline path: "" or "." the node itself, "/A/B" from the top of the
// node's scene, anything else relative to the node ("Child/Leaf", "../Sibling").
Node* ResolveAnimPath(Node& from, std::string_view path);
