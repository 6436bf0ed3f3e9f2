// CompilerPages: the code of the software GL driver's shader compiler, handed back to the
// kernel between the moments it runs.
//
// llvmpipe builds a machine-code variant of each shader for each pipeline state it meets, with
// LLVM, and then runs that code from memory of its own: LLVM's library is needed only while a
// variant is being built. Building one faults in (with the kernel's read-around) most of the
// library's 60 MB of code, and those pages would stay in the game's resident set for the rest
// of the run: 47 MB of a 140 MB peak in a bot round. They are clean pages of a file mapped
// privately and read-only, so dropping them from this process loses nothing: the next build
// faults them back in from the page cache.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

class CompilerPages {
public:
    struct Range {
        std::size_t begin = 0, end = 0;
    };

    // The executable, read-only mappings in `smaps` (the text of /proc/self/smaps) whose file
    // name contains `library`. A mapping with anonymous pages in it (code patched at load time)
    // is left out: dropping those would lose the patches.
    static CompilerPages Parse(std::string_view smaps, std::string_view library);
    // LLVM's code in this process; empty where the driver does not use LLVM or where
    // /proc/self/smaps cannot be read.
    static CompilerPages OfThisProcess();

    bool Empty() const { return ranges.empty(); }
    const std::vector<Range>& Ranges() const { return ranges; }
    // Drops the resident pages of the ranges (MADV_DONTNEED; a few microseconds when none are
    // resident). False if the kernel refused one of them.
    bool Release() const;

private:
    std::vector<Range> ranges;
};
