// libFuzzer entry for the action string parser (built with clang only).
#include "controllers/mapping/fuzz/action_string_fuzz_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!action_string_fuzz::checkInput(data, size))
        std::abort();
    return 0;
}
