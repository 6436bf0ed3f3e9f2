// Which mappings count as the shader compiler's code, and that releasing them drops only
// residency, never contents.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/CompilerPages.h"

namespace {
// One mapping's block of /proc/self/smaps, trimmed to what the parser reads.
std::string Block(const char* header, int anonymousKb) {
    return std::string(header) + "\nSize:               4096 kB\nRss:                1024 kB\n" +
           "Anonymous:          " + std::to_string(anonymousKb) + " kB\nVmFlags: rd ex mr mw me\n";
}
}  // namespace

TEST(CompilerPages, TakesOnlyTheLibrarysCleanCode) {
    const std::string smaps =
        Block("7f0000000000-7f0000400000 r--p 00000000 08:01 11 /usr/lib/libLLVM-15.so.1", 0) +
        Block("7f0000400000-7f0003c00000 r-xp 00400000 08:01 11 /usr/lib/libLLVM-15.so.1", 0) +
        // Relocated data: anonymous pages, and not executable.
        Block("7f0003c00000-7f0004400000 r--p 03c00000 08:01 11 /usr/lib/libLLVM-15.so.1", 8292) +
        Block("7f0004400000-7f0004410000 rw-p 04400000 08:01 11 /usr/lib/libLLVM-15.so.1", 52) +
        // Code of another library, and a code mapping patched at load time.
        Block("7f1000000000-7f1000600000 r-xp 00020000 08:01 12 /usr/lib/dri/swrast_dri.so", 0) +
        Block("7f2000000000-7f2000100000 r-xp 00000000 08:01 13 /opt/libLLVM-patched.so", 8) +
        // Anonymous memory has no path at all.
        Block("7f3000000000-7f3000100000 r-xp 00000000 00:00 0", 0);
    const CompilerPages pages = CompilerPages::Parse(smaps, "libLLVM");
    ASSERT_EQ(pages.Ranges().size(), 1u);
    EXPECT_EQ(pages.Ranges()[0].begin, 0x7f0000400000u);
    EXPECT_EQ(pages.Ranges()[0].end, 0x7f0003c00000u);

    EXPECT_TRUE(CompilerPages::Parse(smaps, "libGLX").Empty());
    EXPECT_TRUE(CompilerPages::Parse(smaps, "").Empty());
    EXPECT_TRUE(CompilerPages::Parse("", "libLLVM").Empty());
    // Cut short before its Anonymous line, a mapping is not known to be clean.
    EXPECT_TRUE(
        CompilerPages::Parse(
            "7f0000400000-7f0003c00000 r-xp 0 08:01 11 /usr/lib/libLLVM.so\nRss: 4 kB", "libLLVM")
            .Empty());
    EXPECT_TRUE(CompilerPages::Parse("garbage\n-\nzz-yy r-xp libLLVM\n", "libLLVM").Empty());
}

// A read-only, executable private mapping of a file, like a library's code: after Release its
// pages leave the resident set and read back unchanged.
TEST(CompilerPages, ReleasedCodeReadsBackTheSame) {
    char path[] = "/tmp/carhop-compilerpages-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const std::size_t size = static_cast<std::size_t>(pageSize) * 16;
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    ASSERT_EQ(write(fd, bytes.data(), size), static_cast<ssize_t>(size));
    void* map = mmap(nullptr, size, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
    close(fd);
    std::remove(path);
    ASSERT_NE(map, MAP_FAILED);
    const auto* code = static_cast<const unsigned char*>(map);
    unsigned sum = 0;  // touches every page, as running the code would
    for (std::size_t i = 0; i < size; i += static_cast<std::size_t>(pageSize)) sum += code[i];
    EXPECT_GT(sum, 0u);

    // The process's own account of the mapping (the page cache keeps the file either way).
    auto rssKb = [&] {
        std::FILE* f = std::fopen("/proc/self/smaps", "r");
        EXPECT_NE(f, nullptr);
        char line[512];
        bool inside = false;
        long kb = -1;
        const auto begin = reinterpret_cast<std::size_t>(map);
        while (f && std::fgets(line, sizeof line, f)) {
            std::size_t a = 0, b = 0;
            if (std::sscanf(line, "%zx-%zx ", &a, &b) == 2) {
                inside = a == begin;
                continue;
            }
            if (inside && std::sscanf(line, "Rss: %ld kB", &kb) == 1) break;
        }
        if (f) std::fclose(f);
        return kb;
    };
    EXPECT_EQ(rssKb(), 16 * pageSize / 1024);

    CompilerPages pages = CompilerPages::Parse(
        [&] {
            char header[160];
            std::snprintf(header, sizeof header, "%zx-%zx r-xp 00000000 08:01 1 %s\n",
                          reinterpret_cast<std::size_t>(map),
                          reinterpret_cast<std::size_t>(map) + size, path);
            return std::string(header) + "Anonymous:          0 kB\n";
        }(),
        "carhop-compilerpages");
    ASSERT_FALSE(pages.Empty());
    EXPECT_TRUE(pages.Release());
    EXPECT_EQ(rssKb(), 0);
    for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(code[i], bytes[i]) << i;
    munmap(map, size);
}
