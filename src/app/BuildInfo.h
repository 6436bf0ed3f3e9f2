// BuildInfo: what this binary is, as `carhop --version`, the man page and the window's class
// name it. The build writes the definitions (cmake/BuildInfo.cmake): the version and the
// desktop id come from CMakeLists.txt, the commit from git at build time.
#pragma once

namespace BuildInfo {
const char* Version();      // "0.1.0"
const char* Commit();       // short hash, "-modified" after it for uncommitted changes
const char* ReleaseDate();  // of this version, YYYY-MM-DD
const char* AppId();        // the desktop entry's name and the window's class
}  // namespace BuildInfo
