// Prints carhop.6, the man page, from the game's own option table (src/app/CommandLine.cpp);
// the build runs it, so the page and --help cannot drift apart.
#include <cstdio>

#include "app/CommandLine.h"

int main() {
    std::fputs(ManPage().c_str(), stdout);
    return 0;
}
