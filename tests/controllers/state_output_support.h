#pragma once
// The output device following the engine's state, over the fake MIDI back
// end: a console's bindings written as a mapping file and read back by the
// mapping reader, each control with one output message "90 <n> {value}" (n its
// place in the list), the engine's payload records, and the writes the port
// saw read back as "<binding> on", "<binding> off" or "<binding> <level>".
#include "audio/engine/types/arranger_sample_config.h"
#include "audio/engine/types/audio_cue.h"
#include "audio/engine/types/audio_effects.h"
#include "audio/engine/types/audio_loop.h"
#include "audio/engine/types/audio_prop.h"
#include "audio/engine/types/audio_record.h"
#include "audio/engine/types/audio_samples.h"
#include "audio/engine/types/audio_song_pos.h"
#include "audio/engine/types/effect_bank_status.h"
#include "audio/engine/types/panel_info.h"
#include "audio/engine/types/visuals_source.h"
#include "controllers/mapping/mapping_file.h"
#include "controllers/mapping/mapping_test_files.h"
#include "output_device_support.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <initializer_list>
#include <string>
#include <utility>

namespace orvane::test {

// One binding of the console: its name in the expectations, its action string
// as a mapping file holds it (e.g. "chann=1  action=play value=&quot;2&quot;"
// is written as chann=1  action=play value="2"), and the type of its output.
struct StateBinding {
    StateBinding(QString name_, QString action_, QString outputType_ = QStringLiteral("toggle"),
                 QString outputRange_ = {})
        : name(std::move(name_)), action(std::move(action_)), outputType(std::move(outputType_)),
          outputRange(std::move(outputRange_))
    {
    }
    QString name;
    QString action;
    QString outputType;
    QString outputRange;  // extra attributes of the output, e.g. min="a" max="14"
};

// An action string "chann=<channel>  action=<action>", with value="<value>"
// when a value is given.
inline QString actionText(int channel, const char* action, const QString& value = {})
{
    QString text = QStringLiteral("chann=%1  action=%2").arg(channel).arg(QLatin1String(action));
    if (!value.isNull())
        text += QStringLiteral(" value=\"%1\"").arg(value);
    return text;
}
// The same, under the short name the output tables use.
inline QString bind(int channel, const char* action, const QString& value = {})
{
    return actionText(channel, action, value);
}

// One engine signal: property, channel, payload.
struct EngineSignal {
    dj::AUDIOEnum property;
    int channel;
    QVariant payload;
};

inline QVariant audioProp(double ui, double value = 0.0)
{
    dj::AudioProp prop;
    prop.uiValue = ui;
    prop.value = value;
    return QVariant::fromValue(prop);
}

inline QVariant loopState(double start, double length, double beats)
{
    return QVariant::fromValue(dj::AUDIOLoop{start, length, beats});
}

// Sample slots 1..n with the given playing flags (loop and recording flags of
// a slot follow the same letters: 'p' playing, 'l' looping, 'r' recording).
inline QVariant sampleSlots(std::initializer_list<const char*> slotFlags, std::initializer_list<double> volumes = {})
{
    dj::AUDIOSamples samples;
    int number = 1;
    for (const char* flags : slotFlags) {
        dj::AUDIOSample slot;
        slot.slot = number++;
        const QByteArray f(flags);
        slot.playing = f.contains('p');
        slot.loop = f.contains('l');
        slot.recording = f.contains('r');
        samples.samples.append(slot);
    }
    qsizetype i = 0;
    for (double volume : volumes)
        samples.samples[i++].volumeUi = volume;
    return QVariant::fromValue(samples);
}

// Effects with the given enabled flags, parameter 1 of effect i at UI
// position 1000 × (i + 1) and parameter 2 at 2000 × (i + 1).
inline QVariant effectBank(std::initializer_list<bool> active, QVector<int> order, int current)
{
    dj::AUDIOEffects bank;
    int i = 0;
    for (bool on : active) {
        dj::AUDIOEffect effect;
        effect.number = i;
        effect.active = on;
        effect.params[0].uiValue = 1000.0 * (i + 1);
        effect.params[1].uiValue = 2000.0 * (i + 1);
        bank.effects.append(effect);
        ++i;
    }
    bank.order = std::move(order);
    bank.current = current;
    return QVariant::fromValue(bank);
}

inline QVariant visuals(float deck1Left, float deck2Right, float deck1Right = 0.0f, float deck2Left = 0.0f)
{
    dj::VisualsSource levels;
    levels.leftLevels[0] = deck1Left;
    levels.rightLevels[0] = deck1Right;
    levels.leftLevels[1] = deck2Left;
    levels.rightLevels[1] = deck2Right;
    return QVariant::fromValue(levels);
}

inline QVariant positions(double deck1, double deck2 = -1.0)
{
    dj::AudioSongPos pos;
    pos.decks[0] = deck1;
    pos.decks[1] = deck2;
    return QVariant::fromValue(pos);
}

// "property <code> on channel <n>, binding <action string>", for traces.
inline std::string caseTrace(const EngineSignal& s, const QString& binding)
{
    return QStringLiteral("property %1 on channel %2, binding %3")
        .arg(int(s.property))
        .arg(s.channel)
        .arg(binding)
        .toStdString();
}

class StateOutputTest : public OutputDeviceTest {
protected:
    void TearDown() override
    {
        device.reset();
        OutputDeviceTest::TearDown();
    }

    // Writes the bindings as a mapping file, reads it back with the mapping
    // reader into the settings hub, and opens a fresh device on them.
    dj::midi::MidiOutputDevice& open(const QList<StateBinding>& bindings, bool master = false)
    {
        device.reset();
        m_bindings = bindings;
        const QString path = m_dir.filePath(QStringLiteral("console.xml"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(mappingText(bindings));
        file.close();
        QString picture, sysex;
        QStringList onStart, onExit;
        QHash<QString, dj::ConsoleControl> controls;
        QList<dj::ConsoleAction> actions;
        dj::ConsoleMapping header;
        bool masterFlag = false;
        EXPECT_TRUE(dj::load_midi_device(picture, sysex, onStart, onExit, controls, actions, header, masterFlag,
                                         outputConsole(), path, false));
        EXPECT_EQ(actions.size(), bindings.size());
        setBindings(outputConsole(), actions);
        device = makeDevice(outputConsole(), {}, {}, master);
        EXPECT_TRUE(device->isOpen());
        m_mark = midiFake->writes().size();
        return *device;
    }

    // One binding alone on a fresh device, one property: the changes it
    // sees; `action` receives the binding's action as the reader read it.
    QStringList changesOfOne(const StateBinding& binding, const EngineSignal& s, dj::UIActionEnum& action)
    {
        auto& out = open({binding});
        EXPECT_EQ(out.bindings().size(), 1);
        action = out.bindings().isEmpty() ? dj::ACTION_nothing : out.bindings()[0].action;
        send(s);
        return changes();
    }

    void send(const EngineSignal& s) { device->received_audio_property_changed(s.property, s.channel, s.payload); }

    // The output changes since the device opened or since the last call.
    QStringList changes()
    {
        QStringList seen;
        const std::vector<::midi::FakeBackend::Write> writes = midiFake->writes();
        for (std::size_t i = m_mark; i < writes.size(); ++i)
            seen << describe(writes[i].bytes);
        m_mark = writes.size();
        return seen;
    }

    std::unique_ptr<dj::midi::MidiOutputDevice> device;

private:
    static QByteArray mappingText(const QList<StateBinding>& bindings)
    {
        QByteArray controls, maps;
        for (qsizetype i = 0; i < bindings.size(); ++i) {
            const QByteArray name = "c" + QByteArray::number(i);
            const QByteArray note = QByteArray::number(int(i), 16).rightJustified(2, '0');
            controls += "<control name=\"" + name + "\"><output message=\"90" + note + "{value}\" type=\"" +
                        bindings[i].outputType.toUtf8() + "\" " + bindings[i].outputRange.toUtf8() + "/></control>\n";
            QByteArray action = bindings[i].action.toUtf8();
            action.replace('"', "&quot;");
            maps += "<map name=\"" + name + "\" action=\"" + action + "\"/>\n";
        }
        return "<!DOCTYPE VivoZI>\n<midi>\n<midi-device>\n" + controls + "</midi-device>\n<midi-map>\n" + maps +
               "</midi-map>\n</midi>\n";
    }

    QString describe(const std::vector<unsigned char>& bytes) const
    {
        if (bytes.size() != 3 || bytes[0] != 0x90 || bytes[1] >= m_bindings.size())
            return QStringLiteral("unexpected ") + hexBytes(bytes);
        const StateBinding& b = m_bindings[bytes[1]];
        if (b.outputType == QLatin1String("toggle") && (bytes[2] == 127 || bytes[2] == 0))
            return b.name + (bytes[2] ? QStringLiteral(" on") : QStringLiteral(" off"));
        return b.name + QLatin1Char(' ') + QString::number(bytes[2]);
    }

    QTemporaryDir m_dir;
    QList<StateBinding> m_bindings;
    std::size_t m_mark = 0;
};

}  // namespace orvane::test
