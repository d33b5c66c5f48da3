// The command entry: the gate of the question box, the target deck of the
// channel and the dispatch to the command families.
#include "audio/engine/engine_controller.h"

#include "audio/deck/deck_stream.h"

namespace dj::audio {

namespace {

constexpr int kInputChannelBase = 100000;  // deck x 100000 + input

} // namespace

void BassControl::received_ui_action(UIActionEnum action, int channel, control_value value)
{
    if (m_questionPending)
        return;
    BassStream* deck = resolveDeck(channel);
    const CommandFamily family = commandFamilyOf(action);
    if (family == CommandFamily::none || family == CommandFamily::ignored)
        return;
    if (m_commandProbe)
        m_commandProbe(family, action, channel, deck, value);
    dispatch(family, action, channel, deck, value);
}

// 1 and 2: that deck; 0: the first deck without a track, else the first one
// not playing (it becomes the default deck); -1: the active deck; from
// 100000: the deck whose live input it names; anything else: none.
BassStream* BassControl::resolveDeck(int channel)
{
    if (channel == CHANNEL_deck1 || channel == CHANNEL_deck2)
        return m_decks[std::size_t(channel - 1)];
    if (channel == CHANNEL_default)
        return setInactiveDeck();
    if (channel == CHANNEL_active)
        return m_decks[std::size_t(m_activeDeck)];
    if (channel >= kInputChannelBase) {
        const int id = channel / kInputChannelBase;
        if (id >= 1 && id <= kDecks)
            return m_decks[std::size_t(id - 1)];
    }
    return nullptr;
}

void BassControl::dispatch(CommandFamily family, UIActionEnum action, int channel, BassStream* deck,
                           control_value& value)
{
    switch (family) {
    case CommandFamily::transport:
        transportAction(action, channel, deck, value);
        break;
    case CommandFamily::loops:
        loopAction(action, channel, deck, value);
        break;
    case CommandFamily::tempo:
        tempoAction(action, channel, deck, value);
        break;
    case CommandFamily::mixer:
        mixerAction(action, channel, deck, value);
        break;
    case CommandFamily::effects:
        effectAction(action, channel, deck, value);
        break;
    case CommandFamily::samples:
        sampleAction(action, channel, deck, value);
        break;
    case CommandFamily::tracks:
        trackAction(action, channel, deck, value);
        break;
    case CommandFamily::panels:
        panelAction(action, channel, deck, value);
        break;
    case CommandFamily::none:
    case CommandFamily::ignored:
        break;
    }
}

} // namespace dj::audio
