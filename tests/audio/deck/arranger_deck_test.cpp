// The beat sequencer on a mixer of the test's own: step firing from ticks
// queued into its thread, the steps per beat, the pattern and its reports,
// pad loading from a folder, and the sound of the fired steps.
#include "arranger_test_support.h"

#include "platform/sound/sound_mixer.h"
#include "support/allocation_watch.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace orvane::test::deck;
using dj::audio::ArrangerDeck;

// Id of the sequencer itself; its position reports carry it, and pad row r reports on kId + r + 1,
// as the configuration and name checks below expect.
constexpr int kId = 10000;

class Sequencer : public ::testing::Test {
protected:
    void SetUp() override
    {
        dj::registerAudioMetaTypes();
        ASSERT_TRUE(seq.init(kId, deckMixer, kSeqRate));
        // The sequencer's own mixer becomes a channel of the decoding deck mixer, so pulling
        // deckMixer pulls every pad; the log is then emptied so a test sees only reports it
        // caused.
        ASSERT_TRUE(snd::mixerAddChannel(deckMixer, seq.sequencerMixer(), 0));
        log.take();
    }
    // Only the mixer is freed by hand; the members go afterwards in reverse order, so the log
    // disconnects before the sequencer is destroyed.
    void TearDown() override { snd::streamFree(deckMixer); }

    // Every report of `code` so far, taken from the log.
    std::vector<SequencerReport> reportsOf(int code)
    {
        // take() drains the whole log, so reports of other codes are dropped too and a later call
        // starts empty.
        std::vector<SequencerReport> got;
        for (SequencerReport& r : log.take())
            if (r.code == code)
                got.push_back(std::move(r));
        return got;
    }

    // Members are built in declaration order: the mixer before the sequencer that init() attaches
    // to it, and the log last because it connects to the sequencer.
    snd::Handle deckMixer = snd::mixerCreate(kSeqRate, 2, snd::kDecode | snd::kFloat | snd::kNonStop);
    ArrangerDeck seq;
    SequencerLog log{&seq};
};

// Ticks come eight to a beat, so at the default four steps per beat a step fires on every second
// tick once a beat tick starts the run. In the first case ticks 3 to 7 fire nothing, 8 fires step
// 1 (1/16), the odd 9 fires nothing, and 10 and 12 fire steps 2 and 3.
TEST_F(Sequencer, FiresStepsOnTheTicksOfItsStepsPerBeat)
{
    // After play and before the first step, the position reads 0 rather than the -1 of a stopped
    // sequencer.
    constexpr double kNotStarted = 0.0;
    const struct Case {
        const char* name;
        std::vector<double> factors;  // steps-per-beat multipliers before the start
        std::vector<long long> ticks;
        std::vector<double> positions;  // after each tick
    } cases[] = {
        {"started between beats, waits for the next multiple of 8",
         {},
         {3, 4, 6, 7, 8, 9, 10, 12},
         {kNotStarted, kNotStarted, kNotStarted, kNotStarted, 1.0 / 16, 1.0 / 16, 2.0 / 16, 3.0 / 16}},
        {"-8 counts as a beat", {}, {-9, -8, -7, -6}, {kNotStarted, 1.0 / 16, 1.0 / 16, 2.0 / 16}},
        {"8 steps per beat fire on every tick", {2.0}, {5, 16, 17, 18}, {kNotStarted, 1.0 / 16, 2.0 / 16, 3.0 / 16}},
        {"1 step per beat fires every 8 ticks",
         {0.5, 0.5},
         {8, 9, 12, 15, 16},
         {1.0 / 16, 1.0 / 16, 1.0 / 16, 1.0 / 16, 2.0 / 16}},
    };
    // All cases share one sequencer, so each ends stopped and back at four steps per beat.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Steps per beat are changed in the sequencer's thread and before the start, so the first
        // beat tick already uses the new spacing.
        for (double f : c.factors)
            inSequencerThread(seq, [&] { seq.multiplyStepsPerBeat(f); });
        EXPECT_EQ(seq.getPosition(), -1.0) << "stopped";
        seq.playArranger(0.0f);
        EXPECT_EQ(seq.getPosition(), 0.0);
        int fired = 0;
        for (std::size_t i = 0; i < c.ticks.size(); ++i) {
            tick(seq, c.ticks[i]);
            EXPECT_DOUBLE_EQ(seq.getPosition(), c.positions[i]) << "after tick " << c.ticks[i];
            // The step count comes from the last expected position: 3/16 gives 3; lround absorbs
            // the floating-point error of the product.
            fired = int(std::lround(c.positions[i] * 16));
        }
        EXPECT_EQ(int(reportsOf(dj::AUDIO_arranger_position).size()), fired) << "one position report per step";
        seq.stopArranger();
        // Back to 4 steps per beat.
        while (seq.stepsPerBeat() != 4)
            inSequencerThread(seq, [&] { seq.multiplyStepsPerBeat(seq.stepsPerBeat() < 4 ? 2.0 : 0.5); });
        // Drops the reports caused by the stop and the step changes, so the next case counts only
        // its own position reports.
        log.take();
    }
}

// Sixteen steps at four per beat span 32 ticks. At t = 30, stepsDone is 16 and the position reads
// 1.0 instead of wrapping to 0; tick 32 then starts the next round at 1/16.
TEST_F(Sequencer, AfterTheSixteenthStepThePositionReadsOne)
{
    seq.playArranger(0.0f);
    for (long long t = 0; t < 32; t += 2) {
        tick(seq, t);
        const int stepsDone = int(t / 2) + 1;
        EXPECT_DOUBLE_EQ(seq.getPosition(), stepsDone == 16 ? 1.0 : stepsDone / 16.0) << t;
    }
    const auto positions = reportsOf(dj::AUDIO_arranger_position);
    ASSERT_EQ(positions.size(), 16u);
    // The sixteenth report carries 1.0 on the sequencer's own id, not a pad row's.
    EXPECT_EQ(positions.back().value, QVariant(1.0));
    EXPECT_EQ(positions.back().channel, kId);
    tick(seq, 32);
    EXPECT_DOUBLE_EQ(seq.getPosition(), 1.0 / 16) << "the next round";
}

// The value stays one of 1, 2, 4 or 8. Doubling past 8 or halving below 1 holds at the limit, a
// factor of 3 from 4 still gives 8, and 0 or a negative factor leaves 4.
TEST_F(Sequencer, StepsPerBeatStayOneTwoFourOrEight)
{
    const struct {
        std::vector<double> factors;
        int steps;
    } cases[] = {
        {{2.0}, 8},           {{2.0, 2.0}, 8}, {{0.5, 0.5}, 1}, {{0.5, 0.5, 0.5}, 1},
        {{0.5, 0.5, 2.0}, 2}, {{3.0}, 8},      {{0.0}, 4},      {{-2.0}, 4},
    };
    for (const auto& c : cases) {
        // Every case starts from four, because cases share the sequencer and its steps per beat
        // persist.
        while (seq.stepsPerBeat() != 4)
            inSequencerThread(seq, [&] { seq.multiplyStepsPerBeat(seq.stepsPerBeat() < 4 ? 2.0 : 0.5); });
        for (double f : c.factors)
            inSequencerThread(seq, [&] { seq.multiplyStepsPerBeat(f); });
        EXPECT_EQ(seq.stepsPerBeat(), c.steps) << c.factors.size() << " factors, first " << c.factors[0];
    }
}

// The first round sets row 2 step 5 and the second clears it again. Each toggle sends ten reports:
// a configuration and a name for each of the four rows, in row order, then the play state and the
// volume.
TEST_F(Sequencer, ToggleBeatFlipsOneFlagAndSendsTheWholeConfiguration)
{
    for (int round = 0; round < 2; ++round) {
        seq.toggleBeat(2, 5);
        EXPECT_EQ(seq.beat(2, 5), round == 0);
        EXPECT_EQ(seq.pad(2)->pattern()[5], round == 0 ? 1 : 0) << "copied into the pad";
        const auto reports = log.take();
        ASSERT_EQ(reports.size(), 4u * 2 + 2) << "config and name per row, play state, volume";
        for (int r = 0; r < 4; ++r) {
            // Configurations sit at the even indices and names at the odd ones, on ids kId + 1 to
            // kId + 4.
            const SequencerReport& config = reports[std::size_t(2 * r)];
            EXPECT_EQ(config.code, dj::AUDIO_arranger_sample_config);
            EXPECT_EQ(config.channel, kId + r + 1);
            const auto steps = config.value.value<dj::AUDIOArrangerSampleConfig>();
            for (int s = 0; s < 16; ++s)
                EXPECT_EQ(steps.steps[s], (round == 0 && r == 2 && s == 5) ? 1 : 0) << r << "/" << s;
            EXPECT_EQ(reports[std::size_t(2 * r + 1)].code, dj::AUDIO_arranger_sample_name);
        }
        EXPECT_EQ(reports[8].code, dj::AUDIO_arranger_playing);
        EXPECT_EQ(reports[8].value, QVariant(false));
        EXPECT_EQ(reports[9].code, dj::AUDIO_arranger_volume);
        EXPECT_EQ(reports[9].value, QVariant(50.0f));
    }
    // Outside rows 0..3 and steps 0..15 nothing changes and nothing is sent.
    for (const auto& [row, step] : {std::pair{-1, 0}, {4, 0}, {0, 16}, {0, -1}}) {
        seq.toggleBeat(row, step);
        EXPECT_TRUE(log.take().empty()) << row << "/" << step;
    }
    // The valid toggle ran twice and the invalid ones changed nothing, so the whole grid ends
    // clear.
    for (int r = 0; r < 4; ++r)
        for (int s = 0; s < 16; ++s)
            EXPECT_FALSE(seq.beat(r, s));
}

TEST_F(Sequencer, LoadsTheFirstFourFilesThatLoadInNameOrderIgnoringCase)
{
    const QString folder = QString::fromStdString((testDir() / "pads-folder").string());
    // The folder is removed first, so only the six files placed below decide the order.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const auto place = [&](const char* name, bool valid) {
        const std::string path = folder.toStdString() + "/" + name;
        if (valid) {
            fs::copy_file(clickWav("pads-source.wav", 500), path, fs::copy_options::overwrite_existing);
        } else {
            std::ofstream(path, std::ios::binary) << "not audio at all";
        }
    };
    // Sorted without case these are Alpha, Bravo, charlie, delta and echo. charlie holds no audio,
    // so row 3 first reports an empty name and then takes delta, and echo lands in the fourth row.
    // readme.txt holds a valid click but produces no report.
    place("echo.wav", true);
    place("Bravo.WAV", true);
    place("charlie.wav", false);
    place("Alpha.wav", true);
    place("delta.Wav", true);
    place("readme.txt", true);
    EXPECT_TRUE(seq.loadSamplesFrom(folder));
    std::vector<std::pair<int, QString>> names;
    for (const SequencerReport& r : reportsOf(dj::AUDIO_arranger_sample_name))
        names.emplace_back(r.channel, r.value.toString());
    const std::vector<std::pair<int, QString>> expected{
        {kId + 1, "Alpha"}, {kId + 2, "Bravo"}, {kId + 3, ""}, {kId + 3, "delta"}, {kId + 4, "echo"}};
    EXPECT_EQ(names, expected) << "the broken file does not use up a row";
    for (int r = 0; r < 4; ++r)
        EXPECT_TRUE(seq.pad(r)->isLoaded()) << r;

    // A folder that does not exist still returns true but loads nothing and sends nothing.
    EXPECT_TRUE(seq.loadSamplesFrom(folder + "/absent"));
    EXPECT_TRUE(log.take().empty()) << "a missing folder changes nothing";
}

TEST_F(Sequencer, OpenSampleReportsTheNameOrAnEmptyOne)
{
    // Row 1 reports on kId + 2 and the name drops the extension, spaces kept.
    EXPECT_TRUE(seq.openSample(QString::fromStdString(clickWav("Rim Shot.wav", 500).string()), 1));
    const fs::path broken = testDir() / "broken-pad.wav";
    std::ofstream(broken, std::ios::binary) << "RIFF but nothing else";
    // A failed open on row 2 reports an empty name on kId + 3 and leaves the pad unloaded.
    EXPECT_FALSE(seq.openSample(QString::fromStdString(broken.string()), 2));
    // Row 4 is past the last row: the open fails and, with only two name reports expected, sends
    // nothing.
    EXPECT_FALSE(seq.openSample(QString::fromStdString(clickWav("pad-row.wav", 500).string()), 4));
    const auto names = reportsOf(dj::AUDIO_arranger_sample_name);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].channel, kId + 2);
    EXPECT_EQ(names[0].value, QVariant(QStringLiteral("Rim Shot")));
    EXPECT_EQ(names[1].channel, kId + 3);
    EXPECT_EQ(names[1].value, QVariant(QString()));
    EXPECT_FALSE(seq.pad(2)->isLoaded());
}

TEST_F(Sequencer, EachFiredStepSoundsOnceAndThePullAllocatesNothing)
{
    // The click lasts 2000 frames, longer than one step's block, so the adjacent steps 3 and 4
    // overlap and need two hit streams at once.
    ASSERT_TRUE(seq.openSample(QString::fromStdString(clickWav("seq-click.wav", 2000).string()), 0));
    for (int step : {0, 3, 4, 9, 15})
        seq.toggleBeat(0, step);
    // Another loaded row without flags stays silent.
    ASSERT_TRUE(seq.openSample(QString::fromStdString(clickWav("seq-silent.wav", 2000).string()), 1));
    seq.playArranger(0.0f);

    // A sixteenth at 120 BPM is 1378 frames; each tick is followed by that much sound.
    std::vector<float> block(1378 * 2);
    std::vector<float> all;
    orvane::test::AllocationCounts pulled;
    // 32 ticks two apart: two rounds of sixteen steps at four steps per beat.
    for (long long t = 0; t < 2 * 16 * 2; t += 2) {
        tick(seq, t);
        {
            // Only the pull is watched; the tick and the append below may allocate without
            // counting.
            orvane::test::AllocationWatch watch;
            pullMixer(deckMixer, block);
            const auto counts = watch.counts();
            pulled.allocations += counts.allocations;
            pulled.releases += counts.releases;
        }
        all.insert(all.end(), block.begin(), block.end());
    }
    EXPECT_EQ(pulled, orvane::test::AllocationCounts{}) << "the pulling thread allocates and frees nothing";
    // The onset detector needs 256 quiet frames before each rise; the 64 loud frames of a click
    // are followed by silence, so each hit counts once.
    EXPECT_EQ(countOnsets(all), 2 * 5) << "five set steps, two rounds";
    // Two streams cover the overlap of steps 3 and 4; later hits reuse finished ones instead of
    // adding more.
    EXPECT_LE(seq.pad(0)->hitStreams().size(), 2) << "finished streams are reused";
    EXPECT_TRUE(seq.pad(1)->hitStreams().isEmpty());

    // The onsets fall in the blocks of the set steps.
    for (int step = 0; step < 16; ++step) {
        // Checks only the first round: block n of the output follows tick 2n.
        const std::vector<float> one(all.begin() + step * 1378 * 2, all.begin() + (step + 1) * 1378 * 2);
        const bool set = step == 0 || step == 3 || step == 4 || step == 9 || step == 15;
        EXPECT_EQ(countOnsets(one), set ? 1 : 0) << "step " << step;
    }

    // Stopping frees the hit streams of every row.
    seq.stopArranger();
    for (int r = 0; r < 4; ++r)
        EXPECT_TRUE(seq.pad(r)->hitStreams().isEmpty()) << r;
}

}  // namespace
