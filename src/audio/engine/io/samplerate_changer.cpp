/*
 * Defines the one shared sample_changer instance whose signal announces rate changes.
 */
#include "audio/engine/io/samplerate_changer.h"

namespace dj::audio {

SamplerateChanger sample_changer;

} // namespace dj::audio

#include "moc_samplerate_changer.cpp"
