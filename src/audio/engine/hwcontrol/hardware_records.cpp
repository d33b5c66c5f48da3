/*
 * Builds a zeroed property request whose first three words are its size, code and kind.
 */
#include "audio/engine/hwcontrol/hardware_records.h"

namespace dj::audio {

PropertyRequest::PropertyRequest(std::uint32_t code, std::uint32_t kind)
{
    hwbytes::setWord(bytes, 0, std::uint32_t(kSize));
    hwbytes::setWord(bytes, 4, code);
    hwbytes::setWord(bytes, 8, kind);
}

}  // namespace dj::audio
