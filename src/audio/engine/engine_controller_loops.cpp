// Command handlers: loops. The deck keeps and plays the loop; these decide
// its new start, end and length from the command, the track's beat interval
// and the deck's easy-loop mode, and tell the views.
//
// Three lengths take part: the deck's loop length in beats (its loop-length
// property, stepped by getNewLoopValue), the remembered loop length
// (BassStream::loopLengthBeats, what loop_toggle and a loop that is left
// report; 0 until one is remembered) and the loop-length selector
// (BassStream::loopSelection, stepped while no loop runs).
#include "audio/engine/engine_controller.h"

#include "audio/deck/deck_stream.h"
#include "audio/engine/types/audio_prop.h"

#include <algorithm>
#include <cmath>

namespace dj::audio {

namespace {

constexpr double kUiScaleMax = 32766.0;
constexpr double kSelectStep = 0.125;    // loop_select counts eighths of a beat
constexpr double kShortestLoop = 0.125;  // of a beat, for loop_length in normal mode
constexpr double kSameLength = 0.01;     // beats: a loop of this length is the one asked for

bool isStep(const control_value& value) { return value.kind == VALUE_increment || value.kind == VALUE_decrement; }

// Beats rounded to three decimals.
double roundedBeats(double beats) { return std::trunc((beats + 0.0005) * 1000.0) / 1000.0; }

// One loop command on one deck, reporting on the channel of the call.
class LoopCommand {
public:
    LoopCommand(BassControl& engine, int channel, BassStream& deck, control_value& value)
        : m_engine(engine), m_channel(channel), m_deck(deck), m_value(value)
    {}

    void loop();
    void loopIn();
    void loopOut();
    void select();
    void halfOrDouble(UIValueEnum kind);
    void halfDouble();
    void length();
    void shift();
    void toggle();

private:
    double newLength(const control_value& value)
    {
        return m_engine.getNewLoopValue(value, &m_deck.loopLengthProperty(), -1.0);
    }
    double beat() const { return m_deck.GetBeatInterval(); }
    void report(AUDIOEnum code, const QVariant& payload)
    {
        emit m_engine.send_audio_property_changed(code, m_channel, payload);
    }
    // The report of loop_length and loop_shift: the number as UI value,
    // negated for increment.
    void reportStep(AUDIOEnum code)
    {
        AudioProp prop;
        const int number = int(m_value.value);
        prop.uiValue = m_value.kind == VALUE_increment ? -number : number;
        report(code, QVariant::fromValue(prop));
    }
    void rememberIfDefined(double beats)
    {
        if (isDefinedLoopValue(beats))
            m_deck.loopLengthBeats = beats;
    }
    // A running loop's new end at `beats` from its start.
    bool resizeTo(double beats, bool sync)
    {
        return m_deck.SetLoopEnd(m_deck.GetLoopStart() + beats * beat(), false, sync);
    }
    void closeAtCurrentLength();
    void leave();
    bool replace(double start, double end, bool sync);

    BassControl& m_engine;
    int m_channel;
    BassStream& m_deck;
    control_value& m_value;
};

// From the loop start, or from the current position (snapped) when none is set.
void LoopCommand::closeAtCurrentLength()
{
    if (m_deck.GetLoopStart() == -1.0)
        m_deck.SetLoopStart(true);
    if (resizeTo(m_deck.GetLoopLengthBeats(), true))
        m_deck.sendLoopInfo();
}

void LoopCommand::leave()
{
    m_deck.removeLoop();
    report(AUDIO_loop_beats, m_deck.loopLengthBeats);
    m_deck.sendLoopInfo();
}

// Moves a running loop to new points; true when the deck loops them.
bool LoopCommand::replace(double start, double end, bool sync)
{
    m_deck.removeLoop();
    m_deck.SetLoopStart(start, false);
    return m_deck.SetLoopEnd(end, false, sync);
}

void LoopCommand::loop()
{
    const double current = m_deck.GetLoopLengthBeats();
    if (isStep(m_value)) {
        const double beats = newLength(m_value);
        if (beats == current)
            return;
        m_deck.SetLoopLength(beats);
        if (m_deck.isLooping() && !resizeTo(beats, true))
            return;
        m_deck.loopLengthBeats = beats;
        m_deck.sendLoopInfo();
        return;
    }
    if (m_value.value == 0.0) {
        if (m_deck.isLooping())
            leave();
        else
            closeAtCurrentLength();
        return;
    }
    const bool same = std::fabs(m_value.value - current) <= kSameLength;
    const double beats = newLength(m_value);
    if (beats <= 0.0)
        return;  // no loop has such a length
    m_deck.SetLoopLength(beats);
    m_deck.loopLengthBeats = beats;
    if (m_deck.isLooping() && same)
        leave();
    else
        closeAtCurrentLength();
}

void LoopCommand::loopIn()
{
    if (m_deck.isLooping()) {
        m_deck.setSecPosition(m_deck.GetLoopStart(), 0);
        return;
    }
    m_deck.SetLoopStart(true);
    m_deck.sendLoopInfo();
}

void LoopCommand::loopOut()
{
    if (m_deck.isLooping()) {
        const double current = m_deck.GetLoopLengthBeats();
        if (isDefinedLoopValue(current)) {
            m_deck.loopLengthBeats = current;
            report(AUDIO_loop_beats, current);
        }
        m_deck.removeLoop();
        m_deck.sendLoopInfo();
        return;
    }
    if (m_deck.GetLoopStart() == -1.0 || !m_deck.SetLoopEnd(true))
        return;
    const double beats = m_deck.GetLoopLengthSeconds() / beat();
    m_deck.SetLoopLength(beats);
    rememberIfDefined(beats);
    m_deck.sendLoopInfo();
}

void LoopCommand::select()
{
    const double beats = m_value.value * kSelectStep;
    if (beats <= 0.0)
        return;  // no loop has such a length
    m_deck.SetLoopLength(beats);
    if (!m_deck.isLooping() || resizeTo(beats, false))
        m_deck.sendLoopInfo();
}

void LoopCommand::halfOrDouble(UIValueEnum kind)
{
    control_value stepped = m_value;
    stepped.kind = kind;
    const double beats = newLength(stepped);
    m_deck.SetLoopLength(beats);
    if (!m_deck.isLooping()) {
        m_deck.moveLoopSelection(kind);
        return;
    }
    if (!resizeTo(beats, true))
        return;
    rememberIfDefined(beats);
    m_deck.sendLoopInfo();
}

void LoopCommand::halfDouble()
{
    if (!isStep(m_value))
        return;
    const double beats = newLength(m_value);
    m_deck.SetLoopLength(beats);
    if (!m_deck.isLooping() || resizeTo(beats, true))
        m_deck.sendLoopInfo();
}

void LoopCommand::length()
{
    if (!m_deck.isLooping())
        return;
    const double start = m_deck.GetLoopStart();
    const double old = m_deck.GetLoopLengthSeconds();
    double seconds = 0.0;
    if (m_deck.getEasyLoopMode()) {
        seconds = old + (m_value.kind == VALUE_increment ? beat() : -beat());
        // A loop of no length would leave the deck without one.
        if (seconds <= 0.0 || start + seconds > m_deck.getOriginalLength())
            return;
    } else {
        const double step = m_value.value / kUiScaleMax * beat();
        seconds = std::max(old + (m_value.kind == VALUE_decrement ? -step : step), kShortestLoop * beat());
        // The loop's length is whole frames: within a frame it is the same loop.
        if (std::fabs(seconds - old) * m_deck.getOriginalSamplerate() < 1.0)
            return;
    }
    if (!replace(start, start + seconds, false))
        return;
    const double beats = roundedBeats(m_deck.GetLoopLengthSeconds() / beat());
    m_deck.SetLoopLength(beats);
    rememberIfDefined(beats);
    m_deck.sendLoopInfo();
    reportStep(AUDIO_loop_length);
}

void LoopCommand::shift()
{
    if (!m_deck.isLooping())
        return;
    const double start = m_deck.GetLoopStart();
    const double length = m_deck.GetLoopLengthSeconds();
    const double trackLength = m_deck.getOriginalLength();
    bool looped = false;
    if (m_deck.getEasyLoopMode()) {
        const bool forward = m_value.kind == VALUE_increment;
        const double newStart = forward ? start + length : start - length;
        const double newEnd = forward ? start + 2.0 * length : start;
        if (newEnd > trackLength || newStart < 0.0)
            return;
        looped = replace(newStart, newEnd, true);
    } else {
        const double step = m_value.value / kUiScaleMax * beat();
        const double newStart = start + (m_value.kind == VALUE_decrement ? -step : step);
        if (newStart < 0.0 || newStart + length > trackLength)
            return;
        looped = replace(newStart, newStart + length, false);
    }
    if (!looped)
        return;
    m_deck.sendLoopInfo();
    reportStep(AUDIO_loop_shift);
}

void LoopCommand::toggle()
{
    if (m_deck.loopLengthBeats == 0.0)
        return;
    control_value remembered = m_value;
    remembered.value = m_deck.loopLengthBeats;
    m_deck.SetLoopLength(newLength(remembered));
    if (m_deck.isLooping())
        leave();
    else
        closeAtCurrentLength();
}

}  // namespace

void BassControl::loopAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    if (!deck)
        return;
    LoopCommand command(*this, channel, *deck, value);
    switch (action) {
    case ACTION_loop: command.loop(); break;
    case ACTION_loop_in: command.loopIn(); break;
    case ACTION_loop_out: command.loopOut(); break;
    case ACTION_loop_length: command.length(); break;
    case ACTION_loop_select: command.select(); break;
    case ACTION_loop_shift: command.shift(); break;
    case ACTION_loop_half: command.halfOrDouble(VALUE_decrement); break;
    case ACTION_loop_double: command.halfOrDouble(VALUE_increment); break;
    case ACTION_loop_half_double: command.halfDouble(); break;
    case ACTION_toggle_easy_loop_mode: deck->setEasyLoopMode(!deck->getEasyLoopMode()); break;
    case ACTION_loop_toggle: command.toggle(); break;
    case ACTION_loop_move_selection: deck->moveLoopSelection(UIValueEnum(value.kind)); break;
    case ACTION_running_loop_mode: deck->setRunningLoopMode(!deck->getRunningLoopMode()); break;
    default: break;
    }
}

}  // namespace dj::audio
