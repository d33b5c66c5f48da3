/*
 * Builds the controller engine's device records from the MIDI layer's port list, then fills in
 * each record's identity. readDeviceRecords merges the input and output ports that share a name
 * into one record. askIdentities works on those records and takes its port ids from them, so it
 * must run after readDeviceRecords.
 */
#include "controllers/midi_device_scan.h"

#include "controllers/midi_utils.h"
#include "platform/midi/midi.h"

#include <thread>
#include <vector>

namespace dj::midi {

namespace {

// The word in a port name of the consoles that want the talkover message.
const QString talkoverModel = QStringLiteral("Vx42");

// Returns a pointer into `records`. It stays valid only until the list is next appended to.
MidiDevice* recordNamed(QList<MidiDevice>& records, const QString& name)
{
    for (MidiDevice& record : records) {
        if (record.id.names.contains(name, Qt::CaseSensitive))
            return &record;
    }
    return nullptr;
}

// A port that is not an input counts as the output. A second port of the same direction overwrites
// the first one's endpoint and id.
void addPort(MidiDevice& record, const ::midi::PmDeviceInfo& info, ::midi::PmDeviceID id)
{
    const MidiEndpoint endpoint{info.client, info.port};
    if (info.input) {
        record.hasInput = true;
        record.inputEndpoint = endpoint;
        record.inputId = id;
    } else {
        record.hasOutput = true;
        record.outputEndpoint = endpoint;
        record.outputId = id;
    }
}

MidiDevice newRecord(const ::midi::PmDeviceInfo& info, const QString& name)
{
    MidiDevice record;
    record.interfaceName = QString::fromUtf8(info.interf);
    record.id.names = QStringList{name};
    return record;
}

bool wantsTalkover(const MidiDevice& record)
{
    return !record.id.names.isEmpty() && record.id.names.constFirst().contains(talkoverModel, Qt::CaseInsensitive);
}

}  // namespace

QList<MidiDevice> readDeviceRecords()
{
    QList<MidiDevice> records;
    const int devices = ::midi::Pm_CountDevices();
    for (::midi::PmDeviceID id = 0; id < devices; ++id) {
        const ::midi::PmDeviceInfo* info = ::midi::Pm_GetDeviceInfo(id);
        if (!info)
            continue;
        const QString name = QString::fromUtf8(info->name);
        MidiDevice* record = recordNamed(records, name);
        if (!record) {
            records.append(newRecord(*info, name));
            // The pointer is taken after the append because appending can move the list's
            // elements.
            record = &records.last();
        }
        addPort(*record, *info, id);
    }
    return records;
}

void askIdentities(QList<MidiDevice>& records)
{
    for (const MidiDevice& record : std::as_const(records)) {
        if (wantsTalkover(record))
            MidiUtils::sendTalkover(record.outputId);
    }
    // There is one reply slot per record, sized before any thread starts. Each thread writes only
    // its own element, and no reallocation can move it while they run.
    std::vector<QString> replies(std::size_t(records.size()));
    std::vector<std::thread> requests;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const MidiDevice& record = records.at(i);
        if (record.inputId == -1 || record.outputId == -1)
            continue;
        requests.emplace_back([&reply = replies[std::size_t(i)], in = record.inputId, out = record.outputId] {
            reply = MidiUtils::getSysex(in, out);
        });
    }
    for (std::thread& request : requests)
        request.join();
    for (qsizetype i = 0; i < records.size(); ++i) {
        MidiDevice& record = records[i];
        record.id.sysex = replies[std::size_t(i)];
        // Every record gets its slot, which stays empty when no request ran, and its vendor and
        // product ids from its endpoints.
        MidiUtils::getVIDandPIDFromMIDIId(&record.inputEndpoint, &record.outputEndpoint, record.id.vid,
                                          record.id.pid);
    }
}

}  // namespace dj::midi
