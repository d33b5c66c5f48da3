// The output device's three engine-state slots: a property lights the on/off
// outputs its rows name (led_output_rows.h) and moves the level outputs
// (level_output_rows.h); the visuals signal drives the level meters and the
// position signal the platter ring. Only changed values reach the controller
// (the last-output-value test of setMidiOutWithValue).
#include "audio/engine/types/audio_song_pos.h"
#include "audio/engine/types/visuals_source.h"
#include "controllers/led_output_rows.h"
#include "controllers/level_output_rows.h"
#include "controllers/midi_output_device.h"
#include "controllers/meter_platter_outputs.h"
#include "controllers/output_payloads.h"

#include <algorithm>
#include <array>

namespace dj::midi {

namespace {

constexpr int ledOn = 127;
constexpr int ledOff = 0;

bool hasOutputs(const ConsoleAction& binding) { return !binding.control.outputs.isEmpty(); }

bool hasOutputOfType(const ConsoleAction& binding, ConsoleMessageType_enum type)
{
    return std::any_of(binding.control.outputs.cbegin(), binding.control.outputs.cend(),
                       [type](const OutputConsoleMessage& output) { return output.type == type; });
}

// A binding keeps one last output value for all its outputs: a level written
// to a binding without level outputs would stand in for an LED value it never
// sent (a level of 0 keeping a lit LED from going off, a level of 127 keeping
// an unlit one from lighting). So each kind of value goes only to bindings
// with outputs of its kind.
void writeLed(MidiOutputDevice& device, ConsoleAction& binding, bool on)
{
    if (hasOutputOfType(binding, CONSOLE_MESSAGE_toggle))
        device.setMidiOutWithValue(on ? ledOn : ledOff, binding, CONSOLE_MESSAGE_toggle);
}

}  // namespace

void MidiOutputDevice::received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value)
{
    if (property == AUDIO_media_info && m_master)
        sendMediaMessage(channel, value);
    writeStateOutputs(property, channel, value);
}

void MidiOutputDevice::writeStateOutputs(dj::AUDIOEnum property, int channel, const QVariant& value)
{
    std::array<std::span<const LedRow>, std::size(ledStages)> stageRows;
    const LevelRow* level = levelRow(property);
    bool anyRow = level != nullptr || property == AUDIO_active_deck;
    for (LedStage stage : ledStages) {
        stageRows[std::size_t(stage)] = ledRows(stage, property);
        anyRow = anyRow || !stageRows[std::size_t(stage)].empty();
    }
    if (!anyRow)
        return;
    for (ConsoleAction& binding : m_bindings) {
        if (level && level->reaches(binding, channel))
            handleSlidingControlOutput(property, channel, binding, value);
        if (binding.channel != channel && property == AUDIO_active_deck && binding.action == ACTION_select)
            writeLed(*this, binding, false);
        for (LedStage stage : ledStages) {
            const std::span<const LedRow> rows = stageRows[std::size_t(stage)];
            if (rows.empty() || !ledStageReaches(stage, binding, channel))
                continue;
            for (const LedRow& row : rows) {
                if (!row.names(binding.action))
                    continue;
                const LedOutput output = row.rule(binding, channel, value);
                if (output != LedOutput::nothing)
                    writeLed(*this, binding, output == LedOutput::on);
            }
        }
    }
}

int MidiOutputDevice::handleSlidingControlOutput(dj::AUDIOEnum property, int channel, dj::ConsoleAction& binding,
                                                 QVariant value)
{
    const LevelRow* row = levelRow(property);
    if (!row || !row->reaches(binding, channel) || !hasOutputOfType(binding, CONSOLE_MESSAGE_interval))
        return 0;
    if (const std::optional<double> position = row->rule(binding, channel, value))
        setMidiOutWithValue(MIDIValueFromUIValue(*position), binding, CONSOLE_MESSAGE_interval);
    return 0;
}

void MidiOutputDevice::receive_audio_visuals_changed(dj::AUDIOEnum, int, QVariant value)
{
    writeMeters(value);
}

void MidiOutputDevice::writeMeters(const QVariant& value)
{
    if (m_levelBindings.isEmpty())
        return;
    const VisualsSource levels = payloadRecord<VisualsSource>(value);
    for (ConsoleAction& binding : m_levelBindings) {
        if (binding.action != ACTION_level || !hasOutputs(binding))
            continue;
        const std::optional<float> sample = meterSample(levels, binding.channel);
        if (!sample)
            continue;
        LevelHistory& history = m_levelHistory[binding.channel - 1];
        history.quarters[history.next] = *sample * meterSampleWeight;
        history.next = (history.next + 1) % int(std::size(history.quarters));
        history.smoothed = smoothedMeterLevel(history.quarters);
        const bool lit = meterLit(history.smoothed, binding.value.range_min, binding.value.range_max);
        setMidiOutWithValue(lit ? ledOn : ledOff, binding, CONSOLE_MESSAGE_toggle);
    }
}

void MidiOutputDevice::received_audio_position_changed(dj::AUDIOEnum property, int, QVariant value)
{
    if (property == AUDIO_song_position && m_master)
        sendPositionMessage(value);
    writePlatterRing(value);
}

void MidiOutputDevice::writePlatterRing(const QVariant& value)
{
    if (m_jogBindings.isEmpty())
        return;
    const AudioSongPos positions = payloadRecord<AudioSongPos>(value);
    for (ConsoleAction& binding : m_jogBindings) {
        if (binding.action != ACTION_led_jog || !hasOutputs(binding))
            continue;
        const std::optional<double> position = platterPosition(positions, binding.channel);
        const bool lit =
            position && platterRingLit(platterTurnFraction(*position), binding.value.range_min, binding.value.range_max);
        setMidiOutWithValue(lit ? ledOn : ledOff, binding, CONSOLE_MESSAGE_toggle);
    }
}

}  // namespace dj::midi
