// libFuzzer entry for the party service's answer reading (built with clang
// only).
#include "online/party/fuzz/party_reply_fuzz_body.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!party_reply_fuzz::checkInput(data, size))
        std::abort();
    return 0;
}
