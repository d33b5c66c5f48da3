#pragma once
// One route: where a stream of the mix goes on a sound card (the master mix,
// the headphone mix or one deck alone, on a stereo pair or a single channel
// of an output device), or which channels of an input device feed a deck.
// The device's input flag tells an input route from an output route.
//
// A value type: copies share the device object, which goes with its last
// holder.
#include "audio/engine/io/audio_device.h"

#include <QtCore/QMap>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>

#include <vector>

namespace dj::audio {

enum AudioElementType : int {
    AudioElement_Master = 0,
    AudioElement_Headphones = 1,
    AudioElement_DeckA = 2,
    AudioElement_DeckB = 3,
};

enum MonoType : int {
    MonoType_left = 0,
    MonoType_right = 1,
    MonoType_mono = 2,  // both sides summed
};

// The names of the route types and of the mono types, as the route rows show them.
extern const QMap<int, QString> AudioElementDescriptors;
extern const QMap<int, QString> MonoTypeDescriptors;

class AudioElement {
public:
    // A Master stereo route on channel 0 of a fresh, empty device.
    AudioElement();
    AudioElement(AudioElementType type, bool mono, int mono_type, QSharedPointer<AudioDevice> device, int channel);
    AudioElement(const AudioElement&) = default;
    AudioElement& operator=(const AudioElement&) = default;
    ~AudioElement();

    // A stereo route uses channel and channel + 1; a mono route channel only.
    AudioElementType type = AudioElement_Master;
    bool mono = false;
    int mono_type = MonoType_left;
    QSharedPointer<AudioDevice> device;
    int channel = 0;  // first device channel, from 0

    bool isInput() const { return device && device->isInput(); }
};

// Equal type, mono flag, mono type and channel, and matching devices: both
// named with equal names, kinds and input flags, or the very same object
// (also both none).
bool operator==(const AudioElement& a, const AudioElement& b);

using AudioElementList = std::vector<AudioElement>;

// The mono check boxes of the audio page. `outputs` selects the output routes
// (true) or the input routes (false); the other routes are kept as they are.
// Splitting turns each selected stereo route into its left channel and its
// right one (an input route's right side only when the device has that channel).
AudioElementList split_audio_element_list(const AudioElementList& routes, bool outputs);
// Merging pairs each selected mono route with the first later one of the same
// type on the same device (name ignoring case) and the neighbouring channel of
// its pair, into a stereo route on the lower channel; a mono input route on
// the device's last input channel becomes stereo on its own; a route without
// a partner is dropped.
AudioElementList merge_audio_element_list(const AudioElementList& routes, bool outputs);

} // namespace dj::audio
