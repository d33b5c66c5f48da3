// The route list of AudioRouting: reading it from the settings (category
// audio) against the devices listed now, and storing it.
#include "audio/engine/io/audio_routing.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"

#include <algorithm>

namespace dj::audio {

namespace {

// The stored current output device, in the form written by defaultOutputText: name;driver;kind.
const QString kDefaultOutput = QStringLiteral("default-output");
// The number of stored routes. The read walks keys audioelement1 up to this count, and entries
// past it are not read.
const QString kElementsNum = QStringLiteral("audio-elements-num");

settings_manager& store()
{
    return *settings_manager::instance();
}

// The settings key of route n, counted from 1: routeKey(3) gives "audioelement3". Both the read
// and saveAudioElements number routes from 1.
QString routeKey(int n)
{
    return QStringLiteral("%1%2").arg(QStringLiteral("audioelement")).arg(n);
}

// The text before the first backslash, or the whole text when it has none: "A\B\C" gives "A".
QString beforeBackslash(const QString& text)
{
    return text.section(QLatin1Char('\\'), 0, 0);
}

// The first two "&"-separated parts of both texts are equal (each has two at least).
bool sameFirstTwoParts(const QString& a, const QString& b)
{
    // "x&y&z" and "x&y" match, because only the first two parts are compared. A text with no "&"
    // has one part and never matches.
    const QStringList pa = a.split(QLatin1Char('&'));
    const QStringList pb = b.split(QLatin1Char('&'));
    return pa.size() >= 2 && pb.size() >= 2 && pa[0] == pb[0] && pa[1] == pb[1];
}

// The element stays with the selected output: same name, same hardware by
// the driver text, or related devices.
bool relatedToSelected(const AudioElement& e, const AudioDevice& selected)
{
    // The cheap tests run first (equal names, then the first two driver parts). Only then do the
    // host services relate the two driver prefixes before the first "&".
    if (e.device->name() == selected.name() || sameFirstTwoParts(e.device->driver(), selected.driver()))
        return true;
    return AudioRouting::are_devices_related(e.device->driver().section(QLatin1Char('&'), 0, 0),
                                             selected.driver().section(QLatin1Char('&'), 0, 0));
}

// The input device that belongs to the selected output device.
bool inputOfSelected(const AudioDevice& input, const AudioDevice& selected)
{
    // The kind must match for the name test and the backslash-prefix test. The relation test
    // compares the input's full driver text with the selected device's prefix.
    const QString driver = beforeBackslash(selected.driver());
    if (input.kind() == selected.kind() &&
        (input.name() == selected.name() || beforeBackslash(input.driver()) == driver))
        return true;
    return AudioRouting::are_devices_related(input.driver(), driver);
}

// How a stored route names its device.
struct StoredDevice {
    QString name;
    QString driver;
    int kind = 0;
    bool input = false;

    bool describes(const AudioDevice& d) const
    {
        // All four fields must match exactly, the driver text included, so a stored route finds
        // only a device listed with the same name, driver, kind and direction.
        return d.name() == name && d.driver() == driver && int(d.kind()) == kind && d.isInput() == input;
    }
};

// The stored route with its attributes applied; `device` receives the description of its device.
AudioElement storedElement(const QMap<QString, QString>& a, StoredDevice& device)
{
    // Starts from a default-constructed element, so an attribute missing from the map keeps its
    // default. An attribute that is present but not a number becomes 0 through toInt.
    AudioElement e;
    auto number = [&](const char* key, int& target) {
        if (a.contains(QLatin1String(key)))
            target = a.value(QLatin1String(key)).toInt();
    };
    // type and mono pass through ints because the lambda only writes ints. They are converted back
    // after all attributes are read.
    int type = e.type;
    int mono = e.mono ? 1 : 0;
    number("type", type);
    number("mono", mono);
    number("mono-type", e.mono_type);
    number("channel", e.channel);
    number("device-type", device.kind);
    e.type = AudioElementType(type);
    e.mono = mono != 0;
    device.name = a.value(QStringLiteral("device-name"));
    device.driver = a.value(QStringLiteral("device-id"));
    // Only "yes", in any letter case, marks an input device. A missing attribute gives an empty
    // text, which means an output device.
    device.input = a.value(QStringLiteral("input")).compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0;
    return e;
}

} // namespace

QString AudioRouting::defaultOutputText(const AudioDevice& device)
{
    // A device named "Out" with driver "d1" and kind 0 gives "Out;d1;0". readAudioElements splits
    // this text on ";" and passes the parts to findDefaultOutputLocked.
    return device.name() + QLatin1Char(';') + device.driver() + QLatin1Char(';') + QString::number(int(device.kind()));
}

// Returns the index into output_devices of the stored default output, trying three rules in order:
// equal name and kind, then equal driver text before the backslash, then (only with a non-empty
// driver) equal first two "&" parts. Returns -1 when no rule matches.
int AudioRouting::findDefaultOutputLocked(const QStringList& parts)
{
    QString name;
    QString driver;
    int kind = int(parts.size());
    if (parts.size() >= 3) {
        name = parts[0];
        driver = beforeBackslash(parts[1]);
        kind = parts[2].toInt();
    }
    // Returns the index of the first output device that satisfies `rule`, or -1.
    auto first = [](auto&& rule) {
        const auto it = std::find_if(output_devices.begin(), output_devices.end(),
                                     [&](const auto& d) { return rule(*d); });
        return it == output_devices.end() ? -1 : int(it - output_devices.begin());
    };
    int found = first([&](const AudioDevice& d) { return d.name() == name && int(d.kind()) == kind; });
    if (found < 0)
        found = first([&](const AudioDevice& d) { return beforeBackslash(d.driver()) == driver; });
    if (found < 0 && !driver.isEmpty())
        found = first([&](const AudioDevice& d) { return sameFirstTwoParts(driver, d.driver()); });
    return found;
}

AudioElementList AudioRouting::readStoredElementsLocked(const AudioDevice& selected)
{
    AudioElementList list;
    // Each route n from 1 to count is read. A missing count gives 0, so no routes are read.
    const int count = store().get_property(SETTINGS_audio, kElementsNum).toInt();
    for (int n = 1; n <= count; ++n) {
        StoredDevice wanted;
        AudioElement e = storedElement(store().get_advanced_property(SETTINGS_audio, routeKey(n)), wanted);
        const AudioDeviceList& candidates = wanted.input ? input_devices : output_devices;
        const auto found = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const auto& d) { return wanted.describes(*d); });
        if (found != candidates.end())
            e.device = *found;
        const bool onSelected = sameDevice(*e.device, selected);
        // This is a pointer comparison, so only an object taken from input_devices counts. That is
        // why a match above assigns the listed object itself.
        const bool onInput = std::find(input_devices.begin(), input_devices.end(), e.device) != input_devices.end();
        if (onSelected || onInput)
            list.push_back(std::move(e));
    }
    return list;
}

// Builds the routes for a device with nothing usable stored. Master goes on channel 0 and
// Headphones on channel 2 when the output has more than two channels. The first input of the same
// hardware gets DeckA on channel 0, and DeckB on channel 2 from three input channels. A card with
// 4 outputs and 2 inputs gives Master, Headphones and DeckA.
AudioElementList AudioRouting::defaultElementsLocked(const QSharedPointer<AudioDevice>& selected)
{
    AudioElementList list;
    // The input flags are set on the shared objects held in the lists, so they stay set after this
    // call.
    selected->setInput(false);
    if (selected->outputChannels() >= 1)
        list.emplace_back(AudioElement_Master, false, MonoType_left, selected, 0);
    if (selected->outputChannels() > 2)
        list.emplace_back(AudioElement_Headphones, false, MonoType_left, selected, 2);
    const auto input = std::find_if(input_devices.begin(), input_devices.end(),
                                    [&](const auto& d) { return inputOfSelected(*d, *selected); });
    if (input == input_devices.end())
        return list;
    (*input)->setInput(true);
    if ((*input)->inputChannels() >= 1)
        list.emplace_back(AudioElement_DeckA, false, MonoType_left, *input, 0);
    if ((*input)->inputChannels() >= 3)
        list.emplace_back(AudioElement_DeckB, false, MonoType_left, *input, 2);
    return list;
}

UIDJError AudioRouting::readAudioElements(std::vector<AudioElement>& list, bool defaultsOnly)
{
    // The lock is held for the whole read, so the enumeration, the selection and the route
    // matching all see the same lists.
    std::lock_guard lock(m_mutex);
    // Listing the devices again resets the selection to -1, so a device must be selected again
    // below.
    getDevicesLocked();
    UIDJError status{DJERROR_none, QString(), 10, 0};
    list.clear();

    const QString stored = store().get_property(SETTINGS_audio, kDefaultOutput);
    const QStringList parts = stored.isEmpty() ? QStringList() : stored.split(QLatin1Char(';'));
    const int found = findDefaultOutputLocked(parts);
    if (output_devices.empty()) {
        status.kind = DJERROR_audio_device;
        return status;
    }
    // When no stored device matches, device 0 is selected; it exists because of the empty check
    // above.
    selectOutputDeviceLocked(found < 0 ? 0 : found);
    const QSharedPointer<AudioDevice> selected = currentOutputDeviceLocked();

    if (!defaultsOnly)
        list = readStoredElementsLocked(*selected);
    // Drops stored routes whose device is neither the selected output nor related hardware. With
    // defaultsOnly the list is still empty at this point.
    std::erase_if(list, [&](const AudioElement& e) { return !relatedToSelected(e, *selected); });

    // A stored device that is only absent now (unplugged) stays the user's
    // choice: this run uses device 0, and the next read takes it again.
    if (stored.isEmpty() || parts.size() < 3 || found >= 0)
        store().set_property(SETTINGS_audio, kDefaultOutput, defaultOutputText(*selected));

    // Defaults are built only when no stored route survived the filters.
    if (list.empty())
        list = defaultElementsLocked(selected);

    // The selected device's rate is published whether the routes are stored or default.
    const int rate = selected->GetSamplingRate();
    global_settings.sound_params.update([rate](cfg_sound_params& p) { p.sample_rate = rate; });
    return status;
}

void AudioRouting::saveAudioElements(std::vector<AudioElement> list)
{
    QSharedPointer<AudioDevice> selected;
    {
        std::lock_guard lock(m_mutex);
        // Only the selection is read under the lock; the settings are written after it is
        // released.
        selected = currentOutputDeviceLocked();
    }
    if (!selected)
        return;
    store().set_property(SETTINGS_audio, kDefaultOutput, defaultOutputText(*selected));
    store().set_property(SETTINGS_audio, kElementsNum, QString::number(list.size()));
    // A route without a device is written with the fields of a default-constructed AudioDevice.
    const AudioDevice none;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const AudioElement& e = list[i];
        const AudioDevice& d = e.device ? *e.device : none;
        QMap<QString, QString> map{
            {QStringLiteral("type"), QString::number(int(e.type))},
            {QStringLiteral("device-name"), d.name()},
            {QStringLiteral("device-id"), d.driver()},
            {QStringLiteral("device-type"), QString::number(int(d.kind()))},
            {QStringLiteral("mono"), e.mono ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("mono-type"), QString::number(e.mono_type)},
            {QStringLiteral("channel"), QString::number(e.channel)},
        };
        // The "input" attribute is written only for input devices. storedElement reads its absence
        // as an output device.
        if (d.isInput())
            map.insert(QStringLiteral("input"), QStringLiteral("yes"));
        // List entry i goes to key audioelement(i+1), matching the 1-based read. Keys beyond the
        // new count are left in place.
        store().set_advanced_property(SETTINGS_audio, routeKey(int(i) + 1), map);
    }
}

} // namespace dj::audio
