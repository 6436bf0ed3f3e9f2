// InstallPaths: where the game's own files are. An installed copy finds its content from the
// program's place (games/carhop next to share/carhop/), so the whole tree can live under any
// prefix, or be unpacked anywhere, and still start; it never looks at the source tree. Only
// the binary in its own build folder reads the repository's content/, so a developer's edits
// show without installing.
#pragma once

#include <string>

namespace InstallPaths {
// The content folder for a program at `program` (the running one when empty): the build
// folder's binary gets the source tree's content/, any other `<prefix>/games/carhop` gets
// `<prefix>/share/carhop`.
std::string DefaultContentDir(const std::string& program = {});
}  // namespace InstallPaths
