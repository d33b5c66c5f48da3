// Command handlers: sample slots and sequencer. These commands do not use the
// deck the frame resolved (except the loop cuts and deck_record): the channel
// names the deck and the slot (deck x 1000 + slot, slot 0 the deck's
// selected slot) or the sequencer row (deck x 10000 + row, rows 1 to 4).
#include "audio/engine/engine_controller.h"

#include "audio/deck/deck_stream.h"
#include "controllers/types/velocity_data.h"

#include <QtCore/QDebug>

#include <cmath>
#include <optional>

namespace dj::audio {

namespace {

// Routes sample slot and sequencer commands to the deck the channel number names, after checking
// the number's range. Slot channels are resolved to a deck index and a slot, and slot 0 becomes
// the deck's selected slot. Loop commands cut the source deck's current loop into slots, either
// whole or in four equal parts, and refuse loops that are missing or too long with an error to the
// views. The sequencer cursor is one step position shared by both decks, moved by arrow commands
// and used by the cursor beat toggle. The pad velocity and sequencer volumes are kept in members
// and carried from one command to the next.
constexpr int kSlotChannelStep = 1000;  // deck x 1000 + slot
constexpr int kSlotChannelFirst = 1000;
constexpr int kSlotChannelLast = 2999;
constexpr int kSlotsPerDeck = 4;
constexpr int kSequencerChannelStep = 10000;  // deck x 10000 + row
constexpr int kSequencerChannelEnd = 30000;   // decks 1 and 2
constexpr int kThirdSequencerEnd = 40000;     // a third deck's rows: ignored without a word
constexpr int kSequencerRows = 4;
constexpr int kLastStep = 15;
constexpr int kTargetStep = 1000;  // drag2sample's number: deck x 1000 + slot
constexpr double kMaxSampleSeconds = 30.0;
constexpr int kLoopQuarters = 4;
constexpr int kTooLongPriority = 80;
constexpr int kNoLoopPriority = 91;

struct SlotAddress {
    std::size_t deck;  // 0 or 1
    int slot;          // 0: the deck's selected slot
};

std::optional<SlotAddress> slotAddressOf(int channel)
{
    if (channel < kSlotChannelFirst || channel > kSlotChannelLast)
        return std::nullopt;
    // Channel 2004 gives deck 2 (index 1) and slot 4; 1000 gives slot 0. The slot can be 0 to 999
    // here, and only sample_select checks it against the four slots.
    const int deck = channel / kSlotChannelStep;
    return SlotAddress{std::size_t(deck - 1), channel - kSlotChannelStep * deck};
}

bool isRowCommand(UIActionEnum action)
{
    return action == ACTION_arranger_toggle_beat || action == ACTION_arranger_sample_load;
}

// A value that sets a UI position, without soft takeover.
control_value uiPosition(control_value value, double position)
{
    // The copy keeps the caller's other fields, and an absolute value with takeover off applies
    // the position at once.
    value.kind = VALUE_set;
    value.value = position;
    value.takeover = false;
    return value;
}

// Rounds toward zero, so 3.9 gives 3 and -0.5 gives 0.
int truncated(double number) { return int(std::trunc(number)); }

// A deck with no track never counts as having a loop, whatever its loop length reads.
bool hasLoop(BassStream* deck) { return deck->isTrackLoaded() && deck->GetLoopLengthSeconds() > 0.0; }

} // namespace

void BassControl::sampleAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    switch (action) {
    case ACTION_sample_play:
    case ACTION_sample_play_now:
    case ACTION_sample_loop:
    case ACTION_sample_load:
    case ACTION_sample_save:
    case ACTION_sample_record:
    case ACTION_sample_volume:
    case ACTION_sample_select:
        slotAction(action, channel, value);
        break;
    case ACTION_arranger_volume:
    case ACTION_arranger_start:
    case ACTION_arranger_stop:
    case ACTION_arranger_start_stop:
    case ACTION_arranger_toggle_beat:
    case ACTION_arranger_sample_load:
    case ACTION_arranger_tempo:
        sequencerAction(action, channel, value);
        break;
    case ACTION_drag2sample:
        loopToSlot(channel, deck, value);
        break;
    case ACTION_loop_extract:
    case ACTION_loop_extract_single:
        extractLoop(action, channel, deck, value);
        break;
    case ACTION_arrow_pressed:
        moveSequencerCursor(value);
        break;
    case ACTION_toggle_crt_arranger_beat:
        toggleBeatAtCursor(channel, value);
        break;
    case ACTION_deck_record:
        // Recording works on the deck the frame resolved; nothing happens without one.
        if (deck)
            deck->toggleDeckRecording();
        break;
    case ACTION_sample_renamed:
        renameSample(value);
        break;
    default:
        break;
    }
}

void BassControl::slotAction(UIActionEnum action, int channel, control_value& value)
{
    const std::optional<SlotAddress> address = slotAddressOf(channel);
    if (!address)
        return;
    BassStream* deck = m_decks[address->deck];
    // Slot 0 is replaced by the deck's selected slot for every slot command except sample_select,
    // which reads the raw slot itself.
    const int slot = address->slot == 0 ? m_selectedSample[address->deck] : address->slot;
    switch (action) {
    case ACTION_sample_play:
    case ACTION_sample_play_now:
        playSlot(deck, slot, action == ACTION_sample_play_now, value);
        break;
    case ACTION_sample_loop:
        deck->toggleLoopForSample(slot);
        break;
    case ACTION_sample_load:
        if (value.extra.canConvert<QString>())
            deck->loadSample(slot, value.extra.toString());
        break;
    case ACTION_sample_save:
        if (value.extra.canConvert<QString>())
            deck->saveSample(slot, value.extra.toString());
        break;
    case ACTION_sample_record:
        deck->recordSample(slot);
        break;
    case ACTION_sample_volume: {
        // The stored volume is on a 0 to 100 scale, while the deck takes 0 to 1, hence the
        // division by 100.
        AudioProperty volume = deck->getSampleVolume(slot);  // 0..100
        deck->setSampleVolume(slot, float(getNewAudioPropertyValue(value, &volume, -1.0, false) / 100.0));
        break;
    }
    case ACTION_sample_select:
        // Slot 0 names the selection itself; a deck has slots 1 to 4.
        if (address->slot < 1 || address->slot > kSlotsPerDeck)
            return;
        m_selectedSample[address->deck] = address->slot;
        sendSamples();
        break;
    default:
        break;
    }
}

// A pad's velocity (a UI position) becomes the slot's volume before it plays.
void BassControl::playSlot(BassStream* deck, int slot, bool restart, const control_value& value)
{
    // Without velocity data, or with the flag off, the slot plays at its current volume.
    if (value.extra.canConvert<velocity_data>()) {
        const velocity_data velocity = value.extra.value<velocity_data>();
        if (velocity.flag) {
            control_value position = uiPosition(value, double(velocity.velocity));
            // The new value is kept in m_sampleVelocityVolume, so the next pad press starts from
            // it.
            m_sampleVelocityVolume.value = getNewAudioPropertyValue(position, &m_sampleVelocityVolume, -1.0, false);
            deck->setSampleVolume(slot, float(m_sampleVelocityVolume.value));
        }
    }
    // Restart applies only when the slot is already playing; otherwise both play commands start
    // the slot.
    if (restart && deck->sampleIsPlaying(slot))
        deck->restartSample(slot);
    else
        deck->playSample(slot);
}

void BassControl::sequencerAction(UIActionEnum action, int channel, control_value& value)
{
    // Channel 30000 and the rows after it (a third deck's sequencer) end quietly; channels of no deck get the line.
    if (channel >= kSequencerChannelEnd && channel < kThirdSequencerEnd)
        return;
    const int deckId = channel / kSequencerChannelStep;
    // Channels below 10000 and decks past kDecks are logged and dropped; channel 15000 passes this
    // check as deck 1.
    if (channel < kSequencerChannelStep || deckId > kDecks) {
        qDebug().noquote().nospace() << "Arranger id is invalid: " << channel;
        return;
    }
    // Channel 20003 gives deck 2 and row 2 (0-based); 15000 gives row 4999, which only the row
    // commands reject.
    const int row = channel - kSequencerChannelStep * deckId - 1;
    if (isRowCommand(action) && (row < 0 || row >= kSequencerRows)) {
        qDebug().noquote().nospace() << "Arranger sample id is invalid: " << channel;
        return;
    }
    BassStream* deck = m_decks[std::size_t(deckId - 1)];
    ArrangerDeck& sequencer = deck->arranger();
    switch (action) {
    case ACTION_arranger_start:
        deck->playArranger();
        break;
    case ACTION_arranger_stop:
        deck->stopArranger();
        break;
    case ACTION_arranger_start_stop:
        // Stopping goes through the sequencer itself, while starting goes through the deck.
        if (sequencer.isPlaying())
            sequencer.stopArranger();
        else
            deck->playArranger();
        break;
    case ACTION_arranger_tempo:
        // Any kind other than increment halves the steps per beat.
        deck->MultiplyArrangerStepsPerBeat(value.kind == VALUE_increment ? 2.0 : 0.5);
        break;
    case ACTION_arranger_toggle_beat:
        // The value is a 1-based step: 5 toggles step 4 of the row.
        sequencer.toggleBeat(row, truncated(value.value - 1.0));
        break;
    case ACTION_arranger_sample_load:
        if (value.extra.canConvert<QString>())
            sequencer.openSample(value.extra.toString(), row);
        break;
    case ACTION_arranger_volume:
        // The result is stored in m_sequencerVolume, so it carries over between decks and between
        // commands.
        m_sequencerVolume.value = getNewAudioPropertyValue(value, &m_sequencerVolume, -1.0, false);
        sequencer.setVolume(float(m_sequencerVolume.value));
        break;
    default:
        break;
    }
}

void BassControl::sendSampleError(int channel, bool tooLong)
{
    const DJErrorEnum code = tooLong ? DJERROR_sample : DJERROR_loop_sample;
    const QString text = tooLong ? tr("Audio sample too long!")
                                 : tr("Create a loop first in order to generate a sample!");
    // Too long uses priority 80 with DJERROR_sample; a missing loop uses 91 with
    // DJERROR_loop_sample.
    const UIDJError error{code, text, tooLong ? kTooLongPriority : kNoLoopPriority, channel};
    emit send_error(code, channel, QVariant::fromValue(error));
}

// drag2sample: the source deck's loop into the slot the number names.
void BassControl::loopToSlot(int channel, BassStream* deck, const control_value& value)
{
    if (!deck || !deck->isTrackLoaded())
        return;
    const double length = deck->GetLoopLengthSeconds();
    // A length of 0 or less reports a missing loop, over 30 seconds reports a sample too long.
    if (length <= 0.0 || length > kMaxSampleSeconds) {
        sendSampleError(channel, length > 0.0);
        return;
    }
    const int number = truncated(value.value);
    // Number 2003 puts the loop into slot 3 of deck 2; the slot part is not checked here.
    const int targetId = number / kTargetStep;
    if (targetId < 1 || targetId > kDecks)
        return;
    m_decks[std::size_t(targetId - 1)]->generateSampleFromFile(
        number % kTargetStep, deck->trackInfo.mediaInfo.path, deck->GetLoopStart(), deck->GetLoopEnd());
}

// loop_extract (the loop in quarters into slots 1 to 4) and
// loop_extract_single (the whole loop into one slot) on the source deck's slots.
void BassControl::extractLoop(UIActionEnum action, int channel, BassStream* deck, const control_value& value)
{
    // When neither deck has a loop, the command goes on with the frame's deck and usually ends in
    // the missing-loop error.
    if (channel == CHANNEL_default && extractLoopOnBothDecks(action, value))
        return;
    if (!deck || !hasLoop(deck)) {
        sendSampleError(channel, false);
        return;
    }
    const double start = deck->GetLoopStart();
    const double end = deck->GetLoopEnd();
    const double quarter = (end - start) / kLoopQuarters;
    // The limit is tested on a quarter for both commands, so a single extract accepts loops up to
    // 120 seconds.
    if (quarter > kMaxSampleSeconds) {
        sendSampleError(channel, true);
        return;
    }
    // The errors above can reach any channel, but samples are only cut for deck channels 1 and 2.
    if (channel != CHANNEL_deck1 && channel != CHANNEL_deck2)
        return;
    const QString& path = deck->trackInfo.mediaInfo.path;
    if (action == ACTION_loop_extract_single) {
        const int slot = truncated(value.value);
        if (slot >= 1 && slot <= kSlotsPerDeck)
            deck->generateSampleFromFile(slot, path, start, end);
        return;
    }
    for (int k = 0; k < kLoopQuarters; ++k) {
        // An 8-second loop from 10 s gives 10-12, 12-14, 14-16 and 16-18; the last part ends
        // exactly at the loop end, without rounding drift.
        const double to = k == kLoopQuarters - 1 ? end : start + (k + 1) * quarter;
        deck->generateSampleFromFile(k + 1, path, start + k * quarter, to);
    }
}

// Channel 0: the command again on channel 1 and 2 for each deck with a loop;
// false when no deck had one.
bool BassControl::extractLoopOnBothDecks(UIActionEnum action, const control_value& value)
{
    bool served = false;
    for (int id = 1; id <= kDecks; ++id) {
        if (!hasLoop(m_decks[std::size_t(id - 1)]))
            continue;
        // The command is sent again with the deck's id as channel, so extractLoop runs on that
        // deck's channel.
        received_ui_action(action, id, value);
        served = true;
    }
    return served;
}

void BassControl::moveSequencerCursor(const control_value& value)
{
    // The cursor stays within steps 0 to 15; at either end, or for any other kind, nothing is
    // emitted.
    if (value.kind == VALUE_decrement && m_sequencerCursor > 0)
        --m_sequencerCursor;
    else if (value.kind == VALUE_increment && m_sequencerCursor < kLastStep)
        ++m_sequencerCursor;
    else
        return;
    control_value cursor;
    // The report carries only the kind and the new step; its other fields keep their defaults.
    cursor.kind = value.kind;
    cursor.value = m_sequencerCursor;
    emit send_audio_property_changed(AUDIO_arrow_pressed, 0, QVariant::fromValue(cursor));
}

void BassControl::toggleBeatAtCursor(int channel, const control_value& value)
{
    if (channel != CHANNEL_deck1 && channel != CHANNEL_deck2)
        return;
    // Value 6 gives row 1 (0-based); the modulo wraps values past 4 onto the four rows.
    const int row = truncated(value.value - 1.0) % kSequencerRows;
    m_decks[std::size_t(channel - 1)]->arranger().toggleBeat(row, m_sequencerCursor);
}

void BassControl::renameSample(const control_value& value)
{
    if (!value.extra.canConvert<QStringList>())
        return;
    const QStringList names = value.extra.toStringList();
    if (names.size() < 2)
        return;
    // Only the first two names are used, passed in that order to every deck; extra entries are
    // ignored.
    for (BassStream* deck : m_decks)
        deck->sampleRanamed(names[0], names[1]);
}

} // namespace dj::audio
