/*
 * Defines the display names, route equality, and the split and merge passes behind the mono check
 * boxes. Equality leaves device identity to devicesMatch. Both passes keep the routes they do not
 * select unchanged and in order. Merge consumes its input from front to back and removes each
 * partner it takes, so no route is paired twice.
 */
#include "audio/engine/io/audio_element.h"

#include <algorithm>

namespace dj::audio {

const QMap<int, QString> AudioElementDescriptors = {
    {AudioElement_Master, QStringLiteral("Master")},
    {AudioElement_Headphones, QStringLiteral("Headphones")},
    {AudioElement_DeckA, QStringLiteral("Deck A")},
    {AudioElement_DeckB, QStringLiteral("Deck B")},
};

const QMap<int, QString> MonoTypeDescriptors = {
    {MonoType_left, QStringLiteral("left")},
    {MonoType_right, QStringLiteral("right")},
    {MonoType_mono, QStringLiteral("mono")},
};

AudioElement::AudioElement()
    : device(QSharedPointer<AudioDevice>::create())
{
}

AudioElement::AudioElement(AudioElementType type_, bool mono_, int monoType, QSharedPointer<AudioDevice> device_,
                           int channel_)
    : type(type_)
    , mono(mono_)
    , mono_type(monoType)
    , device(std::move(device_))
    , channel(channel_)
{
}

AudioElement::~AudioElement() = default;

namespace {

bool devicesMatch(const QSharedPointer<AudioDevice>& a, const QSharedPointer<AudioDevice>& b)
{
    if (a == b)
        return true;
    // Two distinct objects both without a name never match, even when every other field is equal.
    if (!a || !b || a->name().isEmpty() || b->name().isEmpty())
        return false;
    return a->name() == b->name() && a->kind() == b->kind() && a->isInput() == b->isInput();
}

// The route is one that the mono box of `outputs` does not touch.
bool untouched(const AudioElement& e, bool outputs)
{
    // With `outputs` true the input routes pass through; with false the output routes do.
    return e.isInput() == outputs;
}

bool hasInputChannel(const AudioElement& e, int channel)
{
    // For example, channel 1 on a two-channel input: 1 < 2 holds.
    return channel < e.device->inputChannels();
}

AudioElement withMono(AudioElement e, bool mono, int monoType, int channel)
{
    e.mono = mono;
    e.mono_type = monoType;
    e.channel = channel;
    return e;
}

bool pairsWith(const AudioElement& p, const AudioElement& q)
{
    if (q.type != p.type || !p.device || !q.device ||
        p.device->name().compare(q.device->name(), Qt::CaseInsensitive) != 0)
        return false;
    // Even channels pair upward and odd channels downward: 2 pairs with 3, but 3 does not pair
    // with 4.
    return p.channel % 2 == 0 ? q.channel == p.channel + 1 : q.channel == p.channel - 1;
}

} // namespace

bool operator==(const AudioElement& a, const AudioElement& b)
{
    return a.type == b.type && a.mono == b.mono && a.mono_type == b.mono_type && a.channel == b.channel &&
           devicesMatch(a.device, b.device);
}

AudioElementList split_audio_element_list(const AudioElementList& routes, bool outputs)
{
    AudioElementList result;
    for (const AudioElement& e : routes) {
        if (untouched(e, outputs)) {
            result.push_back(e);
            continue;
        }
        result.push_back(withMono(e, true, MonoType_left, e.channel));
        // A stereo input route on channel 1 of a two-channel device gives only its left half,
        // since channel 2 does not exist.
        if (!e.isInput() || hasInputChannel(e, e.channel + 1))
            result.push_back(withMono(e, true, MonoType_right, e.channel + 1));
    }
    return result;
}

AudioElementList merge_audio_element_list(const AudioElementList& routes, bool outputs)
{
    AudioElementList rest = routes;
    AudioElementList result;
    while (!rest.empty()) {
        const AudioElement p = rest.front();
        rest.erase(rest.begin());
        if (untouched(p, outputs)) {
            result.push_back(p);
            continue;
        }
        // A mono input route on the device's last channel has no neighbour above it, so it turns
        // stereo on its own channel.
        if (p.isInput() && !hasInputChannel(p, p.channel + 1)) {
            result.push_back(withMono(p, false, p.mono_type, p.channel));
            continue;
        }
        const auto q = std::find_if(rest.begin(), rest.end(), [&](const AudioElement& e) { return pairsWith(p, e); });
        // No partner: the route is dropped.
        if (q == rest.end())
            continue;
        // The lower channel is used, so 3 with 2 gives 2, and p's mono type is kept.
        result.push_back(withMono(p, false, p.mono_type, std::min(p.channel, q->channel)));
        rest.erase(q);
    }
    return result;
}

} // namespace dj::audio
