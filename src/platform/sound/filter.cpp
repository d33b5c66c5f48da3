/*
 * Turns a DSP call's byte count into frames of 4-byte floats for the filter's process.
 */
#include "platform/sound/filter.h"

namespace snd::detail {

void Filter::dsp(Handle, Handle, float* samples, std::uint32_t bytes, void* user)
{
    auto* f = static_cast<Filter*>(user);
    f->process(samples, bytes / (4u * std::uint32_t(f->channels_)));
}

}  // namespace snd::detail
