// libFuzzer entry for the stored controller lists (built with clang only).
#include "controllers/editor/fuzz/controller_lists_fuzz_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!controller_lists_fuzz::checkInput(data, size))
        std::abort();
    return 0;
}
