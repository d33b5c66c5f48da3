// A hostile service: random results, reply records, statuses, sizes and
// notifications, from the test's thread and a service thread at once.
// Nothing may crash or read outside a record, every answer stays in its
// range, and no channel outside -1..15 is ever sent.
#include "audio/engine/hwcontrol/mac_zkv_control.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

namespace orvane::test {
namespace {

using dj::audio::_BASIC_HARDWARE_INSTANCE_PROPS;
using dj::audio::_PORT_PACKET_FORMAT;
using dj::audio::MacZKVControl;
using dj::audio::PropertyRequest;
using dj::audio::ZKVCallback;
using dj::audio::ZKVEntryTable;
using u32 = std::uint32_t;

// Both the test thread and the service thread draw from one Dice, so every draw is taken under its
// mutex. Each seed fixes the engine's start, but how draws split between the threads depends on
// scheduling.
class Dice {
public:
    explicit Dice(unsigned seed) : m_engine(seed) {}
    u32 word()
    {
        std::lock_guard lock(m_mutex);
        return u32(m_engine());
    }
    // Mostly small values and 0, sometimes anything.
    u32 value()
    {
        // The low two bits of one draw choose the kind, and the same draw supplies the small
        // value: 53 has remainder 1 and yields 53 % 20 = 13.
        const u32 pick = word();
        switch (pick % 4) {
        case 0: return 0;
        case 1: return pick % 20;
        // Read as 32-bit signed integers, these values are -16 through -1.
        case 2: return 0xFFFFFFF0u + pick % 16;
        default: return word();
        }
    }
    // About one call in three fails with a random code, which can itself be 0.
    u32 result() { return word() % 3 == 0 ? word() : 0; }

private:
    std::mutex m_mutex;
    std::mt19937 m_engine;
};

ZKVEntryTable hostileTable(Dice& dice)
{
    ZKVEntryTable table;
    table.closeInstance = [&dice](u32, u32) { return dice.result(); };
    table.closeSession = [&dice](u32) { return dice.result(); };
    table.apiVersion = [&dice](u32* major, u32* minor) {
        *major = dice.word();
        *minor = dice.word();
        return dice.result();
    };
    // Overwrites every word of the request with either a random value or zero, so every field the
    // client reads back is arbitrary.
    table.transact = [&dice](u32, u32, PropertyRequest* request, u32) {
        // Any reply record: the service may write every byte of it.
        for (std::size_t at = 0; at < PropertyRequest::kSize; at += 4)
            dj::audio::hwbytes::setWord(request->bytes, at, dice.word() % 2 ? dice.value() : 0);
        return dice.result();
    };
    table.driverString = [&dice](char* buffer, u32* size) {
        // One call in four reports a short buffer with a random size, usually under 100 and
        // sometimes any word; the test still expects at most 64 KiB of driver text.
        const u32 pick = dice.word() % 4;
        if (pick == 0) {
            *size = dice.word() % 3 == 0 ? dice.word() : dice.word() % 100;
            return ZKVEntryTable::kBufferTooSmall;
        }
        // Fills the buffer it was given, without a terminating zero.
        for (u32 i = 0; i < *size; ++i)
            buffer[i] = char('a' + dice.word() % 26);
        // Pick 1 fills the buffer and yet returns a random code.
        return pick == 1 ? dice.word() : 0u;
    };
    table.serverVersion = [&dice](u32, u32* major, u32* minor) {
        *major = dice.word();
        *minor = dice.word();
        return dice.result();
    };
    table.openInstance = [&dice](u32, u32* instance, u32, u32, ZKVCallback, void*, u32) {
        *instance = dice.value();
        return dice.result();
    };
    table.openSession = [&dice](u32* session, ZKVCallback, void*, u32) {
        *session = dice.word();
        return dice.result();
    };
    table.instanceProperties = [&dice](u32, u32, _BASIC_HARDWARE_INSTANCE_PROPS* properties) {
        // Writes whole words only while they fit, so a size not divisible by four leaves the tail
        // bytes as they were.
        for (std::size_t at = 0; at + 4 <= _BASIC_HARDWARE_INSTANCE_PROPS::kSize; at += 4)
            dj::audio::hwbytes::setWord(properties->bytes, at, dice.value());
        return dice.result();
    };
    table.instanceCount = [&dice](u32, u32* count) {
        *count = dice.value();
        return dice.result();
    };
    table.setProperty = [&dice](u32, u32, PropertyRequest*, u32, u32) { return dice.result(); };
    return table;
}

_PORT_PACKET_FORMAT hostilePacket(Dice& dice)
{
    // Most draws use one of these fixed type words; two in eight take any word instead.
    static const u32 types[] = {0x1000, 0x1001, 0x2000, 0, 0x1002, 0xFFFFFFFF};
    _PORT_PACKET_FORMAT packet;
    for (std::size_t at = 0; at < _PORT_PACKET_FORMAT::kSize; at += 4)
        dj::audio::hwbytes::setWord(packet.bytes, at, dice.value());
    packet.setType(dice.word() % 8 < 6 ? types[dice.word() % 6] : dice.word());
    if (dice.word() % 2)
        packet.setPropertyCode(dice.word() % 4);  // often the model table's codes
    return packet;
}

bool oneOf(int value, std::initializer_list<int> allowed)
{
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

TEST(ClientHostileService, AnswersStayInRangeAndNoChannelLeavesMidiRange)
{
    // Each seed gets a fresh dice and client, so a failure can be reproduced per seed, up to the
    // thread interleaving.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        Dice dice(seed);
        MacZKVControl client;
        dj::audio::ZKVModelTable models;
        for (std::size_t i = 0; i < models.size(); ++i)
            models[i] = int(i % 4) - 1;
        client.bindForTesting(hostileTable(dice), models);
        std::atomic<int> badChannels{0};
        std::atomic<int> sent{0};
        // A direct connection runs the check on whichever thread emits, including the service
        // thread, without an event loop.
        QObject::connect(
            &client, &MacZKVControl::midi_channel_changed, &client,
            [&](int, int channel) {
                ++sent;
                if (channel < -1 || channel > 15)
                    ++badChannels;
            },
            Qt::DirectConnection);

        // Calls the static callbacks directly, concurrently with the client calls below, so both
        // threads use the client at once.
        std::thread service([&] {
            for (int i = 0; i < 1500; ++i) {
                _PORT_PACKET_FORMAT packet = hostilePacket(dice);
                if (dice.word() % 2)
                    MacZKVControl::MySessionCallback(&packet, &client);
                else
                    MacZKVControl::MyHWInstanceCallback(&packet, &client);
            }
            // Ends with null packets, which both callbacks must tolerate.
            MacZKVControl::MySessionCallback(nullptr, &client);
            MacZKVControl::MyHWInstanceCallback(nullptr, &client);
        });

        const QStringList maps{"N/A", "MIDI_MAP_FACTORY", "MIDI_MAP_CUSTOM"};
        for (int i = 0; i < 400; ++i) {
            // A random current hardware id sends the getters through arbitrary model lookups.
            client.setCurrentHardwareIdForTesting(dice.value());
            client.OpenSession();
            client.OpenAllInstances();
            const QVector<dj::audio::Device_info> listed = client.instances();
            // Takes a listed location when there is one, otherwise a random value, so both the
            // found and the not-found lookup paths run.
            const int location = listed.isEmpty() ? int(dice.value()) : int(listed.last().properties.locationId());
            const int channel = client.GetMidiOutChannel(location);
            EXPECT_TRUE(channel >= -1 && channel <= 15) << channel;
            EXPECT_TRUE(oneOf(client.GetSensitivity(), {-1, 0, 1, 2}));
            EXPECT_TRUE(oneOf(client.GetCrossFader(), {-1, 0, 1}));
            EXPECT_TRUE(oneOf(client.GetHeadphoneLine(), {-1, 0, 1}));
            EXPECT_TRUE(oneOf(client.GetMidiPitchResolution(), {-1, 0, 1}));
            EXPECT_TRUE(oneOf(client.GetJWs(), {-1, 0, 1, 2, 3}));
            // These results are not checked; the calls only have to return without crashing.
            client.GetMuteFor(int(dice.word() % 3));
            client.GetVelocity(int(dice.word() % 80));
            client.GetVolumeforSlider(int(dice.value()));
            client.GetProximitySenzor();
            EXPECT_TRUE(maps.contains(client.GetMidiMap()));
            const QString firmware = client.GetFirmware();
            EXPECT_TRUE(firmware == "N/A" || firmware.startsWith("v1.")) << firmware.toStdString();
            EXPECT_LE(client.GetDriver().size(), 64 * 1024);
            EXPECT_TRUE(client.GetSerial().startsWith("0000-"));
            client.GetServerVersion();
            client.GetApiVersion();
            // Each round closes one listed instance and the session, so the next round opens again
            // from fresh random answers.
            if (!listed.isEmpty())
                client.CloseOldInstance(listed.first().properties.locationId());
            client.CloseSession();
        }
        // Joined before the counters are read, so every emission from the service thread has been
        // counted.
        service.join();
        EXPECT_EQ(badChannels, 0);
        // At least one packet over all 1500 must have produced a channel signal.
        EXPECT_GT(sent, 0) << "the notifications reached the signal";
    }
}

}  // namespace
}  // namespace orvane::test
