#include "app/InstallPaths.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// Symlinks resolved, so a link to the binary finds the data of the real install.
fs::path Resolved(const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : r;
}
}  // namespace

std::string InstallPaths::DefaultContentDir(const std::string& program) {
    std::error_code ec;
    fs::path exe = program.empty() ? fs::read_symlink("/proc/self/exe", ec) : fs::path(program);
    if (ec || exe.empty()) return CARHOP_INSTALLED_CONTENT_DIR;  // no /proc: the configured prefix
    const fs::path dir = Resolved(exe).parent_path();
    if (dir == Resolved(CARHOP_BUILD_DIR)) return CARHOP_SOURCE_CONTENT_DIR;
    return (dir / CARHOP_CONTENT_FROM_BIN).lexically_normal().string();
}
