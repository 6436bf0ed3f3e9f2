// One libFuzzer binary per target: CARHOP_FUZZ_TARGET names the function of FuzzTargets.h.
#include <cstddef>
#include <cstdint>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetContentDir(CARHOP_CONTENT_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::CARHOP_FUZZ_TARGET(data, size);
    return 0;
}
