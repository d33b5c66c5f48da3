// libFuzzer entry for the update server's version answer reader (built with
// clang only).
#include "settings/fuzz/version_answer_fuzz_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!version_answer_fuzz::checkInput(data, size))
        std::abort();
    return 0;
}
