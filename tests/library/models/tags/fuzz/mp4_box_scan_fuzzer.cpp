// libFuzzer entry for the MP4 box scan and the reader behind it (built with
// clang only).
#include "library/models/tags/fuzz/mp4_box_scan_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    mp4_fuzz::checkInput(data, size);
    return 0;
}
