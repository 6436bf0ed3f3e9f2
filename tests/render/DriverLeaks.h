// The GL driver keeps allocations from context creation until exit and unloads itself before
// the leak check runs, so they cannot even be named in a suppression. Window and renderer
// set-up run through this exemption; leaks while drawing are still reported.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

template <typename F>
auto IgnoringDriverLeaks(F&& setUp) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler disabler;
#endif
    return setUp();
}
