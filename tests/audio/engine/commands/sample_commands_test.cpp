// The sample slot and sequencer commands on two real decks (their default
// kits in the slots, their sequencers running in their own threads), sent
// through the engine's command entry: slot channels, loops cut into slots,
// the sequencer rows, the step cursor, the deck's input recording and a
// renamed sample.
#include "engine_commands_fixture.h"

#include "app/base/folders.h"
#include "audio/deck/recording_circular_buffer.h"
#include "audio/deck/sample_slot.h"
#include "audio/engine/types/audio_samples.h"
#include "controllers/types/velocity_data.h"
#include "platform/sound/encode_test_support.h"
#include "support/debug_lines.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <map>
#include <set>

namespace orvane::test::engine::sample_commands {
namespace {

using dj::UIActionEnum;
using dj::audio::BassSample3;
using dj::audio::BassStream;

// A 16-bit stereo WAV of a 330 Hz tone, `seconds` long.
QString toneWav(const std::string& name, double seconds)
{
    // The tone files share one folder under the system temp directory, and creating it again when
    // it already exists is harmless.
    const fs::path dir = fs::temp_directory_path() / "engine-commands";
    fs::create_directories(dir);
    const fs::path path = dir / name;
    // The frame count is seconds times the output rate, truncated toward zero, so a fraction of a
    // frame is dropped.
    const auto frames = std::int64_t(seconds * kOutputRate);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The header's data size is frames × 4 bytes (two channels of 16-bit samples), which matches
    // exactly what the loop below writes.
    const auto header = snd::detail::wavHeader(snd::SampleFormat{kOutputRate, 2, false}, std::uint64_t(frames) * 4);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    std::vector<std::int16_t> block;
    // The buffer holds one second of interleaved stereo samples. It is flushed whenever it fills,
    // so a long tone, such as the 125-second one, never sits in memory at once.
    block.reserve(2 * kOutputRate);
    for (std::int64_t f = 0; f < frames; ++f) {
        // An amplitude of 12000 out of the 16-bit range leaves headroom. Each frame writes the
        // same sample to the left and right channels.
        const auto s = std::int16_t(12000.0 * std::sin(2.0 * M_PI * 330.0 * double(f) / kOutputRate));
        block.push_back(s);
        block.push_back(s);
        // A full buffer or the last frame triggers a write. With zero frames the loop never runs
        // and only the header is written.
        if (block.size() == block.capacity() || f + 1 == frames) {
            // The byte count is size × 2 because each std::int16_t takes two bytes.
            out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 2));
            block.clear();
        }
    }
    return QString::fromStdString(path.string());
}

dj::control_value setValue(double ui)
{
    dj::control_value v;
    v.kind = dj::VALUE_set;
    v.value = ui;
    return v;
}

// Any value kind (reset, cut, increment, and so on) can be built here, with an optional number for
// kinds that read one.
dj::control_value kindValue(int kind, double number = 0.0)
{
    dj::control_value v;
    v.kind = kind;
    v.value = number;
    return v;
}

// A pressed value that also carries velocity_data in its extra. When the flag is false, the
// velocity is ignored and the slot volume stays as it was.
dj::control_value velocityValue(bool flag, int velocity)
{
    dj::control_value v = pressedValue();
    v.extra = QVariant::fromValue(dj::velocity_data{flag, velocity});
    return v;
}

// Only the extra is filled. The load and rename commands read a path or a path list from it.
dj::control_value extraValue(const QVariant& extra)
{
    dj::control_value v;
    v.extra = extra;
    return v;
}

// One engine command, sent with command(action, channel, value). The value defaults to an empty
// control_value.
struct Command {
    UIActionEnum action;
    int channel;
    dj::control_value value = {};
};

class SampleCommandsTest : public EngineCommandsTest {
protected:
    // The returned pointer belongs to the deck, and the helpers here read it only inside inEngine.
    BassSample3* slot(int deckId, int n) { return deck(deckId)->sampleSlot(n); }
    // Commands are sent one by one in vector order, so a select always takes effect before a later
    // play on channel N000.
    void send(const std::vector<Command>& commands)
    {
        for (const Command& c : commands)
            command(c.action, c.channel, c.value);
    }
    // Every slot of both decks as "deck.slot what": playing, loop, volume
    // (0..100) and the file's name.
    std::map<std::string, std::string> slotStates()
    {
        // The map is filled on the engine's thread, and its sorted keys fix the order that
        // changes() reports in.
        std::map<std::string, std::string> states;
        inEngine([&] {
            for (int d = 1; d <= 2; ++d) {
                for (int n = 1; n <= 4; ++n) {
                    const BassSample3* s = slot(d, n);
                    const std::string key = std::to_string(d) + "." + std::to_string(n) + " ";
                    char volume[16];
                    // One decimal place makes the default 0.5 volume read as "50.0", the form the
                    // expected changes use.
                    std::snprintf(volume, sizeof volume, "%.1f", s->volumeProperty().value);
                    states[key + "playing"] = s->isPlaying() ? "yes" : "no";
                    states[key + "loop"] = s->getLoop() ? "yes" : "no";
                    states[key + "volume"] = volume;
                    // Only the file name is kept, so temp folders and the kit location never show
                    // up in expectations.
                    states[key + "file"] = QFileInfo(s->filePath()).fileName().toStdString();
                }
            }
        });
        return states;
    }
    // The states that differ, as "key: before -> after".
    static std::vector<std::string> changes(const std::map<std::string, std::string>& before,
                                            const std::map<std::string, std::string>& after)
    {
        std::vector<std::string> out;
        // Both maps come from slotStates and so share the same keys, which means before.at never
        // misses. Results come out in key order, so "1.1 playing" comes before "1.1 volume".
        for (const auto& [key, value] : after) {
            if (before.at(key) != value)
                out.push_back(key + ": " + before.at(key) + " -> " + value);
        }
        return out;
    }
    // The errors sent so far, with the channel they were sent on.
    std::vector<std::pair<int, dj::UIDJError>> errors()
    {
        std::vector<std::pair<int, dj::UIDJError>> out;
        // take() empties the log. Each call therefore returns only the errors sent since the
        // previous take.
        for (const Emission& e : log.take()) {
            if (e.signal == "error")
                out.push_back({e.channel, e.value.value<dj::UIDJError>()});
        }
        return out;
    }
    // Both loop points are set on the engine's thread. A failed ASSERT only leaves the lambda, but
    // it still fails the test.
    void setLoop(int id, double start, double end)
    {
        inEngine([&] {
            ASSERT_TRUE(deck(id)->SetLoopStart(start, false));
            ASSERT_TRUE(deck(id)->SetLoopEnd(end, false, false));
        });
    }
    void dropLoop(int id)
    {
        inEngine([&] { deck(id)->removeLoop(); });
    }
    QString slotFile(int d, int n)
    {
        // The slot's path is read on deck d through onDeck rather than by touching the slot from
        // the test thread.
        return onDeck<QString>(d, [n](BassStream& deck) { return deck.sampleSlot(n)->filePath(); });
    }
    double slotLength(int d, int n)
    {
        return onDeck<double>(d, [n](BassStream& deck) { return deck.sampleSlot(n)->getLength(); });
    }
    // The expected path of a cut loop: the loop-samples folder, the source's base name, and the
    // numbers. For example, a loop from 2.0 s to 12.0 s of drag-source.wav is expected as
    // drag-source_2000_10000.wav, that is, start and length in milliseconds.
    static QString cutName(const QString& source, const char* numbers)
    {
        return dj::get_loop_samples_directory() + "/" + QFileInfo(source).completeBaseName() + "_" + numbers + ".wav";
    }
};

struct SlotCase {
    const char* name;
    std::vector<Command> setup;     // before the states are read
    std::vector<Command> commands;  // the commands under test
    std::vector<std::string> changes;
};

TEST_F(SampleCommandsTest, SlotChannelsNameTheDeckAndTheSlot)
{
    const QString clap = toneWav("clap.wav", 0.4);
    // In channels 1000..2999, the thousands digit is the deck and the rest is the slot, with 0
    // meaning the deck's selected slot. The default kit has HiHat.m4a in slot 1 and Kick.m4a in
    // slot 3. Velocities follow the 32766 scale: 16383 gives 50.0, 3277 gives 10.0.
    const std::vector<SlotCase> cases = {
        {"play on 1000 plays deck 1's selected slot", {}, {{dj::ACTION_sample_play, 1000}}, {"1.1 playing: no -> yes"}},
        {"after select on 2003, 2000 is deck 2's slot 3",
         {},
         {{dj::ACTION_sample_select, 2003}, {dj::ACTION_sample_play, 2000}},
         {"2.3 playing: no -> yes"}},
        {"select on 1000 keeps the selection",
         {{dj::ACTION_sample_select, 1002}},
         {{dj::ACTION_sample_select, 1000}, {dj::ACTION_sample_play, 1000}},
         {"1.2 playing: no -> yes"}},
        {"select of a slot the deck lacks keeps the selection",
         {},
         {{dj::ACTION_sample_select, 1005}, {dj::ACTION_sample_play, 1000}},
         {"1.1 playing: no -> yes"}},
        {"play of a playing slot stops it", {{dj::ACTION_sample_play, 2004}}, {{dj::ACTION_sample_play, 2004}},
         {"2.4 playing: yes -> no"}},
        {"play now of a playing slot restarts it", {{dj::ACTION_sample_play, 2004}},
         {{dj::ACTION_sample_play_now, 2004}}, {}},
        {"play now of a stopped slot plays it", {}, {{dj::ACTION_sample_play_now, 1003}}, {"1.3 playing: no -> yes"}},
        {"a velocity of 16383 is half volume before the slot plays",
         {{dj::ACTION_sample_volume, 1001, setValue(32766)}},
         {{dj::ACTION_sample_play, 1001, velocityValue(true, 16383)}},
         {"1.1 playing: no -> yes", "1.1 volume: 100.0 -> 50.0"}},
        {"the velocity of play now, after a soft hit",
         {{dj::ACTION_sample_play_now, 2002, velocityValue(true, 3277)}},
         {{dj::ACTION_sample_play_now, 2002, velocityValue(true, 32766)}},
         {"2.2 volume: 10.0 -> 100.0"}},
        {"a velocity without its flag keeps the volume", {},
         {{dj::ACTION_sample_play, 1001, velocityValue(false, 0)}}, {"1.1 playing: no -> yes"}},
        {"volume sets the slot's 0..100 property", {}, {{dj::ACTION_sample_volume, 2002, setValue(6553.2)}},
         {"2.2 volume: 50.0 -> 20.0"}},
        {"volume reset is the slot's default", {{dj::ACTION_sample_volume, 1004, setValue(32766)}},
         {{dj::ACTION_sample_volume, 1004, kindValue(dj::VALUE_reset)}}, {"1.4 volume: 100.0 -> 50.0"}},
        {"volume on 2000 is deck 2's selected slot", {{dj::ACTION_sample_select, 2004}},
         {{dj::ACTION_sample_volume, 2000, kindValue(dj::VALUE_cut)}}, {"2.4 volume: 50.0 -> 0.0"}},
        {"loop toggles", {}, {{dj::ACTION_sample_loop, 1003}}, {"1.3 loop: no -> yes"}},
        {"loop twice is as before", {}, {{dj::ACTION_sample_loop, 1003}, {dj::ACTION_sample_loop, 1003}}, {}},
        {"load takes the text of the extra", {}, {{dj::ACTION_sample_load, 2001, extraValue(clap)}},
         {"2.1 file: HiHat.m4a -> clap.wav"}},
        {"load without a text loads nothing", {}, {{dj::ACTION_sample_load, 2001}}, {}},
        {"channels outside 1000..2999 address no slot",
         {},
         {{dj::ACTION_sample_play, 999}, {dj::ACTION_sample_play, 3001}, {dj::ACTION_sample_play, 1},
          {dj::ACTION_sample_loop, -1}, {dj::ACTION_sample_volume, 0, setValue(0)}},
         {}},
        {"slots the deck lacks", {}, {{dj::ACTION_sample_play, 1005}, {dj::ACTION_sample_loop, 2999}}, {}},
    };
    // Each case starts from the same state, so one case's setup or commands never leak into the
    // next.
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh selection and stopped slots at their default volume.
        send({{dj::ACTION_sample_select, 1001}, {dj::ACTION_sample_select, 2001}});
        // Every slot is stopped, set to 0.5 volume (read back as 50.0) and taken off loop. This is
        // the "before" that each case's expected changes assume.
        inEngine([&] {
            for (int d = 1; d <= 2; ++d) {
                deck(d)->stopAllSamples();
                for (int n = 1; n <= 4; ++n) {
                    deck(d)->setSampleVolume(n, 0.5f);
                    slot(d, n)->setLoop(false);
                }
            }
        });
        // The setup runs before the snapshot, so its own effects are not part of the compared
        // changes.
        send(c.setup);
        const auto before = slotStates();
        send(c.commands);
        // An empty expected list means the commands must leave every playing, loop, volume and
        // file state exactly as they were.
        EXPECT_EQ(changes(before, slotStates()), c.changes);
    }
}

TEST_F(SampleCommandsTest, SelectAnnouncesTheSelectedSlotOfBothDecks)
{
    // Emissions left over from fixture start-up are dropped, so only this select's reports are
    // read.
    log.take();
    command(dj::ACTION_sample_select, 2003);
    std::map<int, int> selected;
    // A select on deck 2 reports both decks: deck 1 keeps slot 1 and deck 2 now has slot 3.
    for (const Emission& e : log.take("property", dj::AUDIO_samples))
        selected[e.channel] = e.value.value<dj::AUDIOSamples>().selected;
    EXPECT_EQ(selected, (std::map<int, int>{{1, 1}, {2, 3}}));

    // Slot 0 only means "the selected slot", so selecting it changes nothing and nothing is
    // announced.
    command(dj::ACTION_sample_select, 1000);
    EXPECT_TRUE(log.take("property", dj::AUDIO_samples).empty());
}

TEST_F(SampleCommandsTest, SaveAndRecordActOnTheSlotOfTheChannel)
{
    fs::create_directories(fs::temp_directory_path() / "engine-commands");
    const QString saved = QString::fromStdString((fs::temp_directory_path() / "engine-commands" / "saved.m4a").string());
    // The file is removed first, so the exists check proves this save wrote it.
    QFile::remove(saved);
    command(dj::ACTION_sample_save, 1002, extraValue(saved));
    EXPECT_TRUE(QFile::exists(saved));
    QFile::remove(saved);
    // Without a path in the extra, the save writes nothing, so the removed file stays absent.
    command(dj::ACTION_sample_save, 1002);
    EXPECT_FALSE(QFile::exists(saved));

    const QString folder = QString::fromStdString(orvane::test::sound::freshFolder("slot-command-records"));
    // Recordings go to a fresh folder, so lastFile can only name the file this test makes.
    dj::global_settings.record.update([&](dj::cfg_record& r) { r.directory = folder; });
    load(1, toneWav("record-source.wav", 3.0));
    command(dj::ACTION_play, 1);
    // Deck 1 plays for 0.2 s of rendered output before recording starts.
    renderMaster(0.2);
    command(dj::ACTION_sample_select, 1003);
    // Channel 1000 resolves to the slot selected just before (slot 3). The first record starts an
    // encoder and the second, below, stops it and resets it to 0.
    command(dj::ACTION_sample_record, 1000);
    EXPECT_NE(slot(1, 3)->recordEncoder(), 0u);
    renderMaster(0.5);
    command(dj::ACTION_sample_record, 1000);
    EXPECT_EQ(slot(1, 3)->recordEncoder(), 0u);
    const QString kept = engine->recorder().lastFile();
    EXPECT_FALSE(kept.isEmpty());
    // The kept recording is attached to the recorded slot only; slot 1 on the same deck does not
    // get it.
    EXPECT_EQ(onDeck<QString>(1, [](BassStream& d) { return d.sampleSlot(3)->recordingPath(); }), kept);
    EXPECT_NE(onDeck<QString>(1, [](BassStream& d) { return d.sampleSlot(1)->recordingPath(); }), kept);
}

class LoopsIntoSlotsTest : public SampleCommandsTest {};

TEST_F(LoopsIntoSlotsTest, DragTakesALoopOfAtMostThirtySecondsIntoTheSlotOfTheNumber)
{
    const QString track = toneWav("drag-source.wav", 40.0);
    load(1, track);
    log.take();
    // Channel 1 is the source deck. The value 2003 names the target, deck 2 slot 3. With no loop
    // set, an error comes back on channel 1.
    command(dj::ACTION_drag2sample, 1, setValue(2003));
    const dj::UIDJError noLoop{dj::DJERROR_loop_sample, "Create a loop first in order to generate a sample!", 91, 1};
    EXPECT_EQ(errors(), (std::vector<std::pair<int, dj::UIDJError>>{{1, noLoop}}));

    // A loop from 2.0 s to 33.0 s is 31 s long, over the 30 s limit. The error is reported and the
    // target slot keeps its kit file.
    setLoop(1, 2.0, 33.0);
    command(dj::ACTION_drag2sample, 1, setValue(2003));
    const dj::UIDJError tooLong{dj::DJERROR_sample, "Audio sample too long!", 80, 1};
    EXPECT_EQ(errors(), (std::vector<std::pair<int, dj::UIDJError>>{{1, tooLong}}));
    EXPECT_TRUE(slotFile(2, 3).endsWith("Kick.m4a"));

    setLoop(1, 2.0, 12.0);
    // A 10 s loop is accepted. The value 2003.7 still names deck 2 slot 3, and the cut is named
    // 2000_10000 with a length of 10 s.
    command(dj::ACTION_drag2sample, 1, setValue(2003.7));
    EXPECT_EQ(slotFile(2, 3), cutName(track, "2000_10000"));
    EXPECT_NEAR(slotLength(2, 3), 10.0, 0.01);
    EXPECT_TRUE(slotFile(1, 3).endsWith("Kick.m4a"));

    // Deck 3 and a deck without a track take nothing.
    command(dj::ACTION_drag2sample, 1, setValue(3001));
    // Deck 2 has no track loaded, so nothing is cut into deck 1's slot 1.
    command(dj::ACTION_drag2sample, 2, setValue(1001));
    EXPECT_TRUE(slotFile(1, 1).endsWith("HiHat.m4a"));
    // Neither of the two ignored drags reports an error.
    EXPECT_TRUE(errors().empty());
}

TEST_F(LoopsIntoSlotsTest, ExtractCutsTheLoopIntoFourExactQuartersOfAtMostThirtySeconds)
{
    const QString track = toneWav("extract-source.wav", 125.0);
    load(1, track);
    // A 100 s loop starting at 2.0 s gives 25 s quarters, starting at 2000, 27000, 52000 and 77000
    // ms, each within 30 s.
    setLoop(1, 2.0, 102.0);
    log.take();
    // Channel 1 fills only deck 1's four slots. Deck 2's slots never receive a cut from this
    // source.
    command(dj::ACTION_loop_extract, 1);
    EXPECT_TRUE(errors().empty());
    const char* quarters[] = {"2000_25000", "27000_25000", "52000_25000", "77000_25000"};
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(slotFile(1, n), cutName(track, quarters[n - 1])) << n;
        EXPECT_NEAR(slotLength(1, n), 25.0, 0.01) << n;
        EXPECT_FALSE(slotFile(2, n).contains("extract-source")) << n;
    }

    // A 121 s loop gives quarters of 30.25 s, over the limit. One error is sent and slot 4 still
    // holds the earlier quarter.
    setLoop(1, 2.0, 123.0);
    command(dj::ACTION_loop_extract, 1);
    const dj::UIDJError tooLong{dj::DJERROR_sample, "Audio sample too long!", 80, 1};
    EXPECT_EQ(errors(), (std::vector<std::pair<int, dj::UIDJError>>{{1, tooLong}}));
    EXPECT_EQ(slotFile(1, 4), cutName(track, quarters[3]));
}

TEST_F(LoopsIntoSlotsTest, ExtractOnChannelZeroServesEveryDeckWithALoop)
{
    const QString first = toneWav("extract-first.wav", 6.0);
    const QString second = toneWav("extract-second.wav", 6.0);
    load(1, first);
    load(2, second);
    // Deck 1's 4 s loop gives 1 s quarters from 1000 ms. Deck 2's 2 s loop from 0.5 s gives 500 ms
    // quarters from 500 ms.
    setLoop(1, 1.0, 5.0);
    setLoop(2, 0.5, 2.5);
    log.take();
    // Channel 0 cuts the loop of every deck that has one, each into its own slots, without any
    // error.
    command(dj::ACTION_loop_extract, 0);
    EXPECT_TRUE(errors().empty());
    const char* firstQuarters[] = {"1000_1000", "2000_1000", "3000_1000", "4000_1000"};
    const char* secondQuarters[] = {"500_500", "1000_500", "1500_500", "2000_500"};
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(slotFile(1, n), cutName(first, firstQuarters[n - 1])) << n;
        EXPECT_EQ(slotFile(2, n), cutName(second, secondQuarters[n - 1])) << n;
    }

    // One deck with a loop: only its slots.
    dropLoop(1);
    setLoop(2, 1.0, 3.0);
    // On channel 0, only deck 2 still has a loop. Its whole 2 s loop from 1.0 s goes into slot 2,
    // and deck 1's slot 2 keeps its earlier quarter.
    command(dj::ACTION_loop_extract_single, 0, setValue(2));
    EXPECT_EQ(slotFile(2, 2), cutName(second, "1000_2000"));
    EXPECT_EQ(slotFile(1, 2), cutName(first, firstQuarters[1]));

    // No loop anywhere: the deck the frame picks reports it on channel 0.
    dropLoop(2);
    // With no loop on either deck, a single error is sent on channel 0.
    command(dj::ACTION_loop_extract, 0);
    const dj::UIDJError noLoop{dj::DJERROR_loop_sample, "Create a loop first in order to generate a sample!", 91, 0};
    EXPECT_EQ(errors(), (std::vector<std::pair<int, dj::UIDJError>>{{0, noLoop}}));
}

TEST_F(LoopsIntoSlotsTest, ExtractSinglePutsTheWholeLoopIntoTheSlotOfTheNumber)
{
    const QString track = toneWav("single-source.wav", 8.0);
    load(2, track);
    setLoop(2, 1.5, 5.5);
    log.take();
    // Channel 2 is the deck and the value 3 is the slot. The whole loop from 1.5 s to 5.5 s
    // becomes the 4 s cut 1500_4000.
    command(dj::ACTION_loop_extract_single, 2, setValue(3));
    EXPECT_EQ(slotFile(2, 3), cutName(track, "1500_4000"));
    EXPECT_NEAR(slotLength(2, 3), 4.0, 0.01);

    // Slots outside 1..4, and channels other than 1 and 2, cut nothing.
    const auto before = slotStates();
    command(dj::ACTION_loop_extract_single, 2, setValue(5));
    command(dj::ACTION_loop_extract_single, 2, setValue(0));
    // Deck 2 becomes the active deck before the extract on channel -1.
    command(dj::ACTION_select, 2, pressedValue());  // deck 2 is the active deck (-1)
    command(dj::ACTION_loop_extract, -1);
    // Neither the out-of-range slots nor the extract on -1 changes any slot.
    EXPECT_EQ(changes(before, slotStates()), std::vector<std::string>{});
    EXPECT_TRUE(errors().empty());

    // A deck without a track has no loop to give.
    command(dj::ACTION_loop_extract_single, 1, setValue(1));
    const dj::UIDJError noLoop{dj::DJERROR_loop_sample, "Create a loop first in order to generate a sample!", 91, 1};
    EXPECT_EQ(errors(), (std::vector<std::pair<int, dj::UIDJError>>{{1, noLoop}}));
}

class SequencerCommandsTest : public SampleCommandsTest {
protected:
    // The reference points into the deck, so it is used only inside inEngine.
    dj::audio::ArrangerDeck& sequencer(int id) { return deck(id)->arranger(); }
    bool sequencerPlaying(int id)
    {
        return onDeck<bool>(id, [](BassStream& d) { return d.arranger().isPlaying(); });
    }
    // The flags set on the deck's sequencer as "row.step".
    std::set<std::string> beats(int id)
    {
        // There are 4 rows × 16 steps, both counted from 0, so "3.15" is the last step of the last
        // row.
        std::set<std::string> out;
        inEngine([&] {
            for (int row = 0; row < 4; ++row)
                for (int step = 0; step < 16; ++step)
                    if (sequencer(id).beat(row, step))
                        out.insert(std::to_string(row) + "." + std::to_string(step));
        });
        return out;
    }
    // Each set flag is toggled once, which turns it off and leaves both sequencers empty.
    void clearBeats()
    {
        for (int id = 1; id <= 2; ++id)
            for (const std::string& b : beats(id)) {
                // The row and step are parsed back from the "row.step" keys that beats() built.
                const int row = std::stoi(b.substr(0, b.find('.')));
                const int step = std::stoi(b.substr(b.find('.') + 1));
                inEngine([&] { sequencer(id).toggleBeat(row, step); });
            }
    }
    // The AUDIO_arrow_pressed reports sent so far, as "kind:cursor" on their channel.
    std::vector<std::string> cursorReports()
    {
        std::vector<std::string> out;
        // Each value is read as kind and position. The position is cast to int so "0:kind:14"
        // compares as text.
        for (const Emission& e : log.take("property", dj::AUDIO_arrow_pressed)) {
            const auto v = e.value.value<dj::control_value>();
            out.push_back(std::to_string(e.channel) + ":" + std::to_string(v.kind) + ":" + std::to_string(int(v.value)));
        }
        return out;
    }
};

TEST_F(SequencerCommandsTest, StartStopAndStartStopOnTheRowsOfADeck)
{
    // Channels 10000..19999 address deck 1's sequencer and 20000..29999 deck 2's. The last digits
    // are ignored for start and stop, so 10003 stops what 10001 started.
    command(dj::ACTION_arranger_start, 10001);
    EXPECT_TRUE(sequencerPlaying(1));
    EXPECT_FALSE(sequencerPlaying(2));
    command(dj::ACTION_arranger_stop, 10003);
    EXPECT_FALSE(sequencerPlaying(1));

    // start_stop toggles the sequencer: 20000 starts deck 2's and 20004 stops it again.
    command(dj::ACTION_arranger_start_stop, 20000);
    EXPECT_TRUE(sequencerPlaying(2));
    command(dj::ACTION_arranger_start_stop, 20004);
    EXPECT_FALSE(sequencerPlaying(2));
    EXPECT_FALSE(sequencerPlaying(1));
}

TEST_F(SequencerCommandsTest, TempoIncrementDoublesAndAnythingElseHalvesTheStepsPerBeat)
{
    const auto steps = [&](int id) { return onDeck<int>(id, [](BassStream& d) { return d.arranger().stepsPerBeat(); }); };
    // The default is 4 steps per beat. Deck 1 going to 8 must leave deck 2 unchanged.
    ASSERT_EQ(steps(1), 4);
    command(dj::ACTION_arranger_tempo, 10000, kindValue(dj::VALUE_increment));
    // The change is polled with waitUntil instead of being read right after the command.
    EXPECT_TRUE(orvane::test::audio::waitUntil([&] { return steps(1) == 8; }));
    for (int kind : {int(dj::VALUE_decrement), int(dj::VALUE_set), int(dj::VALUE_auto)}) {
        const int was = steps(2);
        command(dj::ACTION_arranger_tempo, 20002, kindValue(kind, 32766));
        // Each non-increment kind halves the value with a floor of 1: 4 → 2 → 1 → 1.
        EXPECT_TRUE(orvane::test::audio::waitUntil([&] { return steps(2) == std::max(1, was / 2); })) << kind;
    }
    EXPECT_EQ(steps(1), 8);
}

TEST_F(SequencerCommandsTest, RowCommandsActOnTheRowOfTheChannel)
{
    clearBeats();
    // On channel 20002, the last digit 2 picks row index 1, and the number 5 picks step index 4,
    // giving "1.4".
    command(dj::ACTION_arranger_toggle_beat, 20002, setValue(5));
    // 16.9 is truncated to step 16, which is index 15, on row index 3 from channel 10004.
    command(dj::ACTION_arranger_toggle_beat, 10004, setValue(16.9));
    EXPECT_EQ(beats(2), (std::set<std::string>{"1.4"}));
    EXPECT_EQ(beats(1), (std::set<std::string>{"3.15"}));
    // Steps outside 1..16 change nothing.
    command(dj::ACTION_arranger_toggle_beat, 10001, setValue(0));
    command(dj::ACTION_arranger_toggle_beat, 10001, setValue(17));
    EXPECT_EQ(beats(1), (std::set<std::string>{"3.15"}));

    const QString pad = toneWav("pad.wav", 0.3);
    // Channel 20003 loads into deck 2's pad 2. The load on 20004 carries no path and the check
    // below confirms pad 3 did not get this file.
    command(dj::ACTION_arranger_sample_load, 20003, extraValue(pad));
    command(dj::ACTION_arranger_sample_load, 20004);
    inEngine([&] {
        EXPECT_EQ(sequencer(2).pad(2)->path(), pad);
        EXPECT_NE(sequencer(2).pad(3)->path(), pad);
        EXPECT_NE(sequencer(1).pad(2)->path(), pad);
    });
}

TEST_F(SequencerCommandsTest, VolumeMapsThroughTheEnginesSequencerVolume)
{
    const auto volume = [&](int id) { return onDeck<float>(id, [](BassStream& d) { return d.arranger().getVolume(); }); };
    // The 32766 scale maps onto 0..100: full scale is 100, reset is 50 and cut is 0.
    command(dj::ACTION_arranger_volume, 10000, setValue(32766));
    EXPECT_FLOAT_EQ(volume(1), 100.0f);
    command(dj::ACTION_arranger_volume, 20001, setValue(8191.5));
    EXPECT_NEAR(volume(2), 25.0f, 0.01f);
    command(dj::ACTION_arranger_volume, 10002, kindValue(dj::VALUE_reset));
    EXPECT_FLOAT_EQ(volume(1), 50.0f);
    command(dj::ACTION_arranger_volume, 10002, kindValue(dj::VALUE_cut));
    EXPECT_FLOAT_EQ(volume(1), 0.0f);
    // Channel 35000 and channel 2000 (deck 2's slot channel) are not sequencer channels, so
    // neither volume moves.
    command(dj::ACTION_arranger_volume, 35000, setValue(32766));
    command(dj::ACTION_arranger_volume, 2000, setValue(32766));
    EXPECT_FLOAT_EQ(volume(1), 0.0f);
    EXPECT_NEAR(volume(2), 25.0f, 0.01f);
}

TEST_F(SequencerCommandsTest, ChannelsOfNoSequencerWriteTheirDebugLine)
{
    struct Case {
        UIActionEnum action;
        int channel;
        const char* line;  // empty: none
    };
    // Channels 30000..39999 are ignored without a line. Other ids outside both deck ranges log
    // "Arranger id is invalid". A row digit outside 1..4 logs the sample-id line.
    const std::vector<Case> cases = {
        {dj::ACTION_arranger_start, 30000, ""},
        {dj::ACTION_arranger_start, 39999, ""},
        {dj::ACTION_arranger_toggle_beat, 31001, ""},
        {dj::ACTION_arranger_start, 5000, "Arranger id is invalid: 5000"},
        {dj::ACTION_arranger_stop, 0, "Arranger id is invalid: 0"},
        {dj::ACTION_arranger_start_stop, -1, "Arranger id is invalid: -1"},
        {dj::ACTION_arranger_start, 40000, "Arranger id is invalid: 40000"},
        {dj::ACTION_arranger_toggle_beat, 10005, "Arranger sample id is invalid: 10005"},
        {dj::ACTION_arranger_sample_load, 20000, "Arranger sample id is invalid: 20000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        clearBeats();
        orvane::test::DebugLines lines;
        command(c.action, c.channel, setValue(1));
        // An empty text means no line may appear, so the first character decides which case
        // applies.
        const QStringList expected = *c.line ? QStringList{c.line} : QStringList{};
        // Only lines containing "Arranger" count, so other debug output does not affect the check.
        EXPECT_EQ(lines.lines().filter("Arranger"), expected);
        EXPECT_FALSE(sequencerPlaying(1));
        EXPECT_FALSE(sequencerPlaying(2));
        EXPECT_TRUE(beats(1).empty());
        EXPECT_TRUE(beats(2).empty());
    }
}

TEST_F(SequencerCommandsTest, TheCursorMovesWithinTheStepsAndTogglesTheRowOfTheNumber)
{
    clearBeats();
    log.take();
    command(dj::ACTION_arrow_pressed, 1, kindValue(dj::VALUE_decrement));
    command(dj::ACTION_arrow_pressed, 1, kindValue(dj::VALUE_set, 5));
    // The cursor starts at 0. A decrement there, or a set kind, sends no report.
    EXPECT_TRUE(cursorReports().empty()) << "decrement at 0 and other kinds send nothing";

    const std::string up = std::to_string(int(dj::VALUE_increment));
    const std::string down = std::to_string(int(dj::VALUE_decrement));
    // The sixteen increments on channel 2 yield reports for positions 1 through 15, all on channel
    // 0. The sixteenth, at 15, is dropped.
    for (int k = 0; k < 16; ++k)
        command(dj::ACTION_arrow_pressed, 2, kindValue(dj::VALUE_increment));
    std::vector<std::string> expected;
    for (int k = 1; k <= 15; ++k)
        expected.push_back("0:" + up + ":" + std::to_string(k));
    EXPECT_EQ(cursorReports(), expected) << "the increment at 15 sends nothing";

    // The cursor is shared across channels, so a decrement on channel 1 moves it from 15 to 14.
    command(dj::ACTION_arrow_pressed, 1, kindValue(dj::VALUE_decrement));
    EXPECT_EQ(cursorReports(), std::vector<std::string>{"0:" + down + ":14"});

    // The number 3 is row index 2 at the cursor's step 14. On channel 1, 6.5 becomes 6, which is
    // row index 5 modulo 4 = 1.
    command(dj::ACTION_toggle_crt_arranger_beat, 2, setValue(3));
    command(dj::ACTION_toggle_crt_arranger_beat, 1, setValue(6.5));  // row 5 remainder 4
    EXPECT_EQ(beats(2), (std::set<std::string>{"2.14"}));
    EXPECT_EQ(beats(1), (std::set<std::string>{"1.14"}));
    // Row -1 (number 0) and channels other than 1 and 2 change nothing.
    command(dj::ACTION_toggle_crt_arranger_beat, 2, setValue(0));
    command(dj::ACTION_toggle_crt_arranger_beat, 0, setValue(1));
    command(dj::ACTION_toggle_crt_arranger_beat, 10001, setValue(1));
    EXPECT_EQ(beats(2), (std::set<std::string>{"2.14"}));
    EXPECT_EQ(beats(1), (std::set<std::string>{"1.14"}));
}

TEST_F(SampleCommandsTest, DeckRecordTogglesTheInputRecordingOfTheResolvedDeck)
{
    const auto recording = [&](int id) {
        // A deck counts as recording only if it has a time-shift buffer and that buffer is
        // recording.
        return onDeck<bool>(id, [](BassStream& d) { return d.timeShiftBuffer() && d.timeShiftBuffer()->isRecording(); });
    };
    ASSERT_TRUE(onDeck<bool>(2, [](BassStream& d) { return d.timeShiftBuffer() != nullptr; }));
    log.take();
    // Each deck_record on channel 2 toggles deck 2's input recording. Deck 1 is never touched.
    command(dj::ACTION_deck_record, 2);
    EXPECT_TRUE(recording(2));
    EXPECT_FALSE(recording(1));
    command(dj::ACTION_deck_record, 2);
    EXPECT_FALSE(recording(2));
    // Channel 5 resolves to no deck, so it sends no AUDIO_deck_record report.
    command(dj::ACTION_deck_record, 5);  // no deck
    std::vector<std::pair<int, bool>> reports;
    for (const Emission& e : log.take("property", dj::AUDIO_deck_record))
        reports.push_back({e.channel, e.value.toBool()});
    EXPECT_EQ(reports, (std::vector<std::pair<int, bool>>{{2, true}, {2, false}}));
}

TEST_F(SampleCommandsTest, ARenamedSampleIsReloadedInTheSlotsOfBothDecks)
{
    const QString old = toneWav("before-rename.wav", 0.3);
    command(dj::ACTION_sample_load, 1002, extraValue(old));
    command(dj::ACTION_sample_load, 2004, extraValue(old));
    const QString renamed = QFileInfo(old).absolutePath() + "/after-rename.wav";
    QFile::remove(renamed);
    // The file is renamed on disk while both slots still name the old path.
    ASSERT_TRUE(QFile::rename(old, renamed));

    // A list with only the old name changes no slot.
    command(dj::ACTION_sample_renamed, 0, extraValue(QStringList{old}));
    EXPECT_EQ(slotFile(1, 2), old);
    const auto before = slotStates();
    // An old and new name pair reloads the new path in every slot on both decks that held the old
    // one, and leaves the slot loaded.
    command(dj::ACTION_sample_renamed, 0, extraValue(QStringList{old, renamed}));
    EXPECT_EQ(changes(before, slotStates()),
              (std::vector<std::string>{"1.2 file: before-rename.wav -> after-rename.wav",
                                        "2.4 file: before-rename.wav -> after-rename.wav"}));
    EXPECT_TRUE(onDeck<bool>(2, [](BassStream& d) { return d.sampleSlot(4)->isLoaded(); }));
}

}  // namespace
}  // namespace orvane::test::engine::sample_commands
