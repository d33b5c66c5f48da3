// libFuzzer entry for the settings file (built with clang only).
#include "app/base/fuzz/settings_file_fuzz_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!settings_fuzz::checkInput(data, size))
        std::abort();
    return 0;
}
