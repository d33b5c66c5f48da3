#pragma once
// One reader of a source of the mix feeding one output mixer.
#include "platform/sound/sound.h"

namespace dj::audio {

class AudioMixer;

struct AudioSplitter {
    snd::Handle split = 0;         // the split stream, a source of the mixer
    AudioMixer* mixer = nullptr;   // the target mixer, not owned
};

} // namespace dj::audio
