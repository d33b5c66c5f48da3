#include "audio/effects/i_audio_effect.h"

#include "moc_i_audio_effect.cpp"
