// libFuzzer entry for the JSON reader (built with clang only).
#include "app/base/fuzz/json_reader_fuzz_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!json_fuzz::checkInput(data, size))
        std::abort();
    return 0;
}
