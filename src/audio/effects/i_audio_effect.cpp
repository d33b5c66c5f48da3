#include "audio/effects/i_audio_effect.h"
