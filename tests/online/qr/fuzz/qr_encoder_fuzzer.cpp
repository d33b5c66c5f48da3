// libFuzzer entry for the QR encoder (built with clang only).
#include "online/qr/fuzz/qr_encoder_fuzz_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!qr_encoder_fuzz::checkInput(data, size))
        std::abort();
    return 0;
}
