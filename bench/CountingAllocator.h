// A counting global allocator for benchmark binaries: every operator new adds to
// bench::allocations, so a benchmark can report heap allocations per frame. Include it in
// exactly one file of a binary (each benchmark is one file); malloc and free underneath.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace bench {
// Being inline, this is one counter for the whole binary. It is atomic because allocations can
// come from several threads at once. It only grows, since the delete operators leave it alone, so
// a benchmark reads it before and after its loop and reports the difference.
inline std::atomic<long long> allocations{0};
}

namespace {

// Serves the throwing, unaligned forms. A zero-byte request becomes one byte because malloc(0) may
// return null, which would be mistaken here for running out of memory.
void* Counted(std::size_t n) {
    bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* CountedAligned(std::size_t n, std::align_val_t a) {
    bench::allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t align = static_cast<std::size_t>(a);
    // The size is rounded up to a multiple of the alignment, as C11 asked of aligned_alloc: n = 20
    // with align = 16 gives 35 / 16 * 16 = 32.
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) {
    return Counted(n);
}
void* operator new[](std::size_t n) {
    return Counted(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return CountedAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return CountedAligned(n, a);
}
// Does not go through Counted, which throws: a nothrow caller must get null on failure. The
// request is counted even when malloc fails.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    bench::allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    bench::allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
// Every delete form ends in free, which accepts memory from both malloc and aligned_alloc, so size
// and alignment arguments can be ignored.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
