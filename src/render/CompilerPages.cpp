/*
 * Finds the memory ranges of one library's code in the text of /proc/self/smaps and asks the
 * kernel to drop their resident pages. Parse walks the text line by line: a header line opens a
 * mapping and decides whether it is a candidate, and the mapping's later "Anonymous:" line decides
 * whether it is kept. OfThisProcess feeds it the live file, and Release then works on the stored
 * ranges, which are a snapshot and do not follow later mapping changes.
 */
#include "render/CompilerPages.h"

#include <sys/mman.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace {
// The whole text has to be hex digits: an empty string, a "0x" prefix or a trailing character
// makes it fail.
bool ParseHex(std::string_view text, std::size_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return ec == std::errc() && end == text.data() + text.size();
}

// "7f0a2c000000-7f0a2f000000 r-xp 00a00000 08:01 1234   /usr/lib/libLLVM-15.so.1": the
// range, the permissions and the path (empty for anonymous mappings).
bool ParseHeader(std::string_view line, CompilerPages::Range& range, std::string_view& perms,
                 std::string_view& path) {
    const std::size_t dash = line.find('-');
    const std::size_t space = line.find(' ');
    if (dash == std::string_view::npos || space == std::string_view::npos || dash > space)
        return false;
    if (!ParseHex(line.substr(0, dash), range.begin) ||
        !ParseHex(line.substr(dash + 1, space - dash - 1), range.end) || range.end <= range.begin)
        return false;
    perms = line.substr(space + 1, 4);
    // Offset, device and inode come before the path.
    std::size_t at = space + 1;
    // Each pass skips one field and the spaces after it, so four passes step over permissions,
    // offset, device and inode. Running out of line on the way means there is no path.
    for (int field = 0; field < 4 && at != std::string_view::npos; ++field) {
        at = line.find(' ', at);
        if (at != std::string_view::npos) at = line.find_first_not_of(' ', at);
    }
    path = at == std::string_view::npos ? std::string_view() : line.substr(at);
    return perms.size() == 4;
}
}  // namespace

CompilerPages CompilerPages::Parse(std::string_view smaps, std::string_view library) {
    CompilerPages pages;
    bool candidate = false;
    Range current;
    while (!smaps.empty()) {
        const std::size_t eol = smaps.find('\n');
        const std::string_view line = smaps.substr(0, eol);
        smaps = eol == std::string_view::npos ? std::string_view() : smaps.substr(eol + 1);
        Range range;
        std::string_view perms, path;
        if (ParseHeader(line, range, perms, path)) {
            candidate =
                perms == "r-xp" && !library.empty() && path.find(library) != std::string_view::npos;
            current = range;
            continue;
        }
        // Every mapping's block lists "Anonymous:" once; the mapping counts only once it is
        // known to hold none.
        constexpr std::string_view kAnonymous = "Anonymous:";
        if (!candidate || line.substr(0, kAnonymous.size()) != kAnonymous) continue;
        // Cleared so that no later line of this block can add the range a second time.
        candidate = false;
        const std::size_t digits = line.find_first_of("0123456789");
        if (digits == std::string_view::npos) continue;
        // Starts non-zero because from_chars leaves it alone on failure: an unreadable number then
        // keeps the mapping out.
        std::size_t kb = 1;
        const std::string_view rest = line.substr(digits);
        std::from_chars(rest.data(), rest.data() + rest.size(), kb);
        if (kb == 0) pages.ranges.push_back(current);
    }
    return pages;
}

CompilerPages CompilerPages::OfThisProcess() {
    std::ifstream in("/proc/self/smaps");
    if (!in) return {};
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    return Parse(text, "libLLVM");
}

bool CompilerPages::Release() const {
    bool ok = true;
    // madvise stands before "&& ok", so a refused range does not stop the ones after it from being
    // tried. With no ranges the result is true.
    for (const Range& r : ranges)
        ok = madvise(reinterpret_cast<void*>(r.begin), r.end - r.begin, MADV_DONTNEED) == 0 && ok;
    return ok;
}
