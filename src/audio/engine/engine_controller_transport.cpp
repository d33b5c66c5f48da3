// Command handlers: transport, cues and scratching.
#include "audio/engine/engine_controller.h"

#include "audio/deck/deck_stream.h"
#include "controllers/types/velocity_data.h"

#include <QtCore/QDebug>

namespace dj::audio {

namespace {

// A VALUE_set seek maps k on 0..32766 to the whole length, e.g. k = 16383 on a 200 s track aims at
// 100 s.
constexpr double kTransportUiScaleMax = 32766.0;
// Each relative seek step moves k * beat * 0.25 / 33 seconds, e.g. k = 33 at a 0.5 s beat moves
// 0.125 s.
constexpr double kSeekBeatFraction = 0.25 / 33.0;  // of a beat per seek step
// Applied only to an untouched jog outside scratch mode while m_jogScale is set; bendPitch clears
// that flag so a stopped deck's jog scratches unscaled.
constexpr double kJogScale = 10.0;

// Truncates toward zero, so 2.9 names cue 2.
int cueNumber(const control_value& value)
{
    return int(value.value);
}

double signedBy(const control_value& value, double amount)
{
    return value.kind == VALUE_decrement ? -amount : amount;
}

// A controller pad's press that carries a velocity above 0.
bool hasVelocity(const control_value& value)
{
    if (!value.extra.canConvert<velocity_data>())
        return false;
    return value.extra.value<velocity_data>().velocity > 0;
}

} // namespace

void BassControl::transportAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    // Scratch mode belongs to the controller, not a deck, so it is toggled before the null-deck
    // check.
    if (action == ACTION_scratch_mode) {
        toggleScratchMode(channel);
        return;
    }
    if (!deck)
        return;
    switch (action) {
    case ACTION_play:
        endAutomixForTransport();
        deck->play();
        break;
    case ACTION_pause:
        endAutomixForTransport();
        deck->pause();
        break;
    case ACTION_stop:
        endAutomixForTransport();
        deck->stop();
        break;
    case ACTION_play_pause:
        playPause(deck);
        break;
    case ACTION_cue_stop:
    case ACTION_cue_play:
        cueAction(action == ACTION_cue_stop, deck, value);
        break;
    case ACTION_smart_cue:
        smartCue(deck, value);
        break;
    case ACTION_set_cue:
        deck->setCue(cueNumber(value));
        break;
    case ACTION_goto_cue:
        deck->goToCue(cueNumber(value));
        break;
    case ACTION_delete_cue:
        deck->removeCue(cueNumber(value));
        break;
    case ACTION_set_cue_name:
        deck->setCueName(cueNumber(value), value.text);
        break;
    case ACTION_hot_cue:
        hotCue(deck, value);
        break;
    case ACTION_song_pos:
        if (deck->isLooping()) {
            deck->removeLoop();
            deck->sendLoopInfo();
        }
        deck->setPositionFromUIValue(value);
        break;
    case ACTION_seek:
        seekAction(deck, value);
        break;
    case ACTION_skip_beat:
        // One beat interval forward or back; a forward skip past the end stops the deck instead of
        // clamping.
        moveBy(deck, value, signedBy(value, deck->GetBeatInterval()), true);
        break;
    case ACTION_scratch:
    case ACTION_scratch_touchwheel:
        scratchAction(action == ACTION_scratch_touchwheel, channel, deck, value);
        break;
    case ACTION_reverse:
        deck->setPlayReverse(deck->isPlayingReverse() ? 0 : 1);
        break;
    // Closing a deck always switches automix off, running or not.
    case ACTION_unload_deck:
        deck->close();
        deck->sendProperties();
        setAutomix(0);
        break;
    default:
        break;
    }
}

void BassControl::endAutomixForTransport()
{
    if (m_automixRunning)
        setAutomix(0);
}

void BassControl::playPause(BassStream* deck)
{
    // A playing deck started by a velocity hot-cue press is kept playing and only loses the
    // hot-cue flag, so the pad's release no longer returns it to the cue.
    endAutomixForTransport();
    const bool playing = deck->isPlaying();
    if (playing && deck->isHotCueing()) {
        // The deck plays on; releasing the pad no longer returns it.
        deck->setHotCueing(false);
        return;
    }
    // play() also turns a running cue preview into normal play.
    if (playing && !deck->isCueing())
        deck->pause();
    else
        deck->play();
}

// The deck's cue preview, announced as a cue (cue_stop, cue_play) or a
// smart cue (smart_cue) preview.
void BassControl::setCuePreview(BassStream* deck, bool smart, bool on)
{
    if (smart)
        deck->setSmartCueing(on);
    else
        deck->setCueing(on);
}

// A press on a stopped deck: a cue where there is none, the cue moved to the
// position, or (at the cue, when `preview`) play from it while held.
void BassControl::cuePressOnStoppedDeck(BassStream* deck, bool preview, bool smart)
{
    const int active = deck->getActiveCue();
    if (active < 0) {
        deck->setCue(1);
        return;
    }
    if (!deck->posIsAtCue(active)) {
        deck->setCue(active);
        return;
    }
    if (!preview)
        return;
    deck->play();
    setCuePreview(deck, smart, true);
}

// The cue preview ends at the active cue; with no cue yet, cue 1 is set at the current position
// instead.
void BassControl::endCuePreview(BassStream* deck, bool smart)
{
    setCuePreview(deck, smart, false);
    const int active = deck->getActiveCue();
    if (active >= 0)
        deck->goToCue(active);
    else
        deck->setCue(1);
}

// stopsAtCue is true for cue_stop, and only that command previews on a stopped deck. Trace: press
// at the cue starts play and preview; the release finds the deck cueing, pauses it and returns to
// the cue. cue_play on release outside a preview just plays.
void BassControl::cueAction(bool stopsAtCue, BassStream* deck, const control_value& value)
{
    if (!deck->isPlaying() && value.pressed) {
        cuePressOnStoppedDeck(deck, stopsAtCue, false);
        return;
    }
    if (deck->isCueing() || value.pressed) {
        if (stopsAtCue)
            deck->pause();
        endCuePreview(deck, false);
    } else if (!stopsAtCue) {
        deck->play();
    }
}

void BassControl::smartCue(BassStream* deck, const control_value& value)
{
    if (!deck->isPlaying() && value.pressed) {
        cuePressOnStoppedDeck(deck, true, true);
        return;
    }
    // This checks isCueing, not the smart flag, so a release after a smart preview pauses and
    // returns; a press while playing jumps back to the cue and plays on.
    if (deck->isCueing()) {
        deck->pause();
        endCuePreview(deck, true);
    } else if (value.pressed) {
        endCuePreview(deck, true);
    }
}

void BassControl::hotCue(BassStream* deck, const control_value& value)
{
    // A press on an empty slot only stores the cue there; the deck neither jumps nor plays.
    const int n = cueNumber(value);
    if (!deck->isCueSet(n)) {
        deck->setCue(n);
        return;
    }
    // heldHotCues counts pads held down, e.g. with two pads held, releasing one leaves 1 and the
    // deck plays on; only the last release returns to cue n and pauses.
    if (value.pressed) {
        ++deck->heldHotCues;
        deck->goToCue(n);
    } else if (deck->heldHotCues > 0) {
        --deck->heldHotCues;
    }
    if (!deck->isPlaying() && value.pressed) {
        if (hasVelocity(value))
            deck->setHotCueing(true);
        deck->play();
    }
    if (deck->isPlaying() && !value.pressed && deck->isHotCueing() && deck->heldHotCues == 0) {
        deck->setHotCueing(false);
        deck->goToCue(n);
        deck->pause();
    }
}

void BassControl::seekAction(BassStream* deck, const control_value& value)
{
    // The extra flag marks a touched control: a playing deck seeks only while touched, and never
    // during a scratch.
    const bool touched = value.extra.toBool();
    if ((deck->isPlaying() && !touched) || deck->scratcher().isScratching())
        return;
    const int k = int(value.value);
    double offset = 0.0;
    if (value.kind == VALUE_set)
        offset = double(k) * deck->getOriginalLength() / kTransportUiScaleMax - deck->getOriginalSecPosition();
    else
        offset = signedBy(value, double(k) * deck->GetBeatInterval() * kSeekBeatFraction);
    moveBy(deck, value, offset, false);
}

// Held (temporary): the deck's repeated seek; otherwise one jump, which past
// the end sits at the end, or for a beat skip stops the deck.
void BassControl::moveBy(BassStream* deck, const control_value& value, double offset, bool stopPastEnd)
{
    // A held control repeats the offset through the deck's seek timer until release.
    if (value.temporary) {
        if (value.pressed)
            deck->seek_timer_start(offset);
        else
            deck->seek_timer_stop();
        return;
    }
    double target = deck->getOriginalSecPosition() + offset;
    const double length = deck->getOriginalLength();
    // Past the end: 179.8 s plus a 0.5 s beat on a 180 s track gives 180.3 s, which stops the deck
    // for a beat skip and becomes 180 s otherwise.
    if (target > length) {
        if (stopPastEnd) {
            deck->stop();
            return;
        }
        target = length;
    }
    if (target < 0.0)
        target = 0.0;
    deck->setSecPosition(target, 0);
}

void BassControl::scratchAction(bool touchWheel, int channel, BassStream* deck, const control_value& value)
{
    const bool touched = value.extra.toBool();
    // Outside scratch mode an untouched jog on a playing deck bends the pitch; a zero move is
    // dropped.
    if (!m_scratchMode && !touched && deck->isPlaying()) {
        if (value.value != 0.0)
            received_ui_action(ACTION_pitch_bend, channel, value);
        return;
    }
    double amount = signedBy(value, value.value);
    if (!m_scratchMode && m_jogScale && !touched)
        amount *= kJogScale;
    // The amount is truncated to an int, so a move of 0.4 scratches by 0.
    if (value.pressed)
        deck->scratchTo(int(amount), touchWheel);
    else
        deck->scratchStop();
}

void BassControl::toggleScratchMode(int channel)
{
    m_scratchMode = !m_scratchMode;
    qDebug().noquote() << QStringLiteral("Scratch Button: ") + (m_scratchMode ? QStringLiteral("true") : QStringLiteral("false"));
    // Leaving scratch mode stops every deck's running jog scratch, so none stays held.
    if (!m_scratchMode) {
        for (BassStream* deck : m_decks) {
            if (deck->isJogScratching())
                deck->scratchStop();
        }
    }
    emit send_audio_property_changed(AUDIO_scratch_mode, channel, m_scratchMode);
}

} // namespace dj::audio
