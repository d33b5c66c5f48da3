// The processor statistics reader and the mean load between two samples.
#include "audio/engine/cpu_load_source.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using dj::audio::CpuTicks;

// Only the numbered processor lines give entries: the aggregate "cpu" line, the malformed "cpu2"
// line and "cpufreq" are skipped, so two entries come out of seven lines.
TEST(CpuLoadSourceTest, ReadsTheNumberedProcessorLines)
{
    // Traced for cpu0: used = 400 + 5 + 45 = 450, and total = used + 500 = 950; the fifth number
    // (3) is counted in neither. In the same way cpu1 gives 550 and 1050.
    const QByteArray text = "cpu  900 10 90 1000 5 0 0 0 0 0\n"
                            "cpu0 400 5 45 500 3 0 0 0 0 0\n"
                            "cpu1 500 5 45 500 2 0 0 0 0 0\n"
                            "cpu2 broken line\n"
                            "cpufreq 1 2 3 4\n"
                            "intr 12345 0 0\n"
                            "ctxt 99\n";
    std::vector<CpuTicks> ticks;
    ASSERT_TRUE(dj::audio::ProcStatCpuLoad::parse(text, ticks));
    EXPECT_EQ(ticks, (std::vector<CpuTicks>{{450, 950}, {550, 1050}}));
    // Text that holds only the aggregate line fails, and the vector is left empty rather than
    // keeping the two entries from the call before.
    EXPECT_FALSE(dj::audio::ProcStatCpuLoad::parse("cpu 1 2 3 4\nintr 1\n", ticks)) << "no processor line";
    EXPECT_TRUE(ticks.empty());

    QTemporaryDir dir;
    // The path names a file that does not exist in a fresh temporary directory, so sample()
    // reports failure.
    dj::audio::ProcStatCpuLoad missing(dir.filePath(QStringLiteral("stat")));
    EXPECT_FALSE(missing.sample(ticks));
    // The default reader reads this machine's own statistics, so this half of the test passes only
    // where that file exists.
    dj::audio::ProcStatCpuLoad system;
    ASSERT_TRUE(system.sample(ticks)) << "this machine's statistics";
    EXPECT_FALSE(ticks.empty());
    // A processor's used ticks are part of its total, so used never exceeds total.
    for (const CpuTicks& t : ticks)
        EXPECT_LE(t.used, t.total);
}

TEST(CpuLoadSourceTest, MeanLoadOfDifferencesOrAbsoluteCounts)
{
    struct Case {
        const char* what;
        std::vector<CpuTicks> current;
        std::vector<CpuTicks> previous;
        float want;
    };
    // Traces. Absolute: 25/100 and 75/100 average to 0.5. Differences: (60-50)/(200-100) = 0.1 and
    // (100-50)/100 = 0.5 average to 0.3. With a changed processor count the current sample is used
    // as absolute, 60/200 = 0.3. Deltas {50,100} and {0,0} give 0.5 and 0, so 0.25.
    const Case cases[] = {
        {"absolute without a previous sample", {{25, 100}, {75, 100}}, {}, 0.5f},
        {"differences", {{60, 200}, {100, 200}}, {{50, 100}, {50, 100}}, 0.3f},
        {"processor count changed: absolute", {{60, 200}}, {{50, 100}, {50, 100}}, 0.3f},
        {"no ticks on a processor counts 0", {{50, 100}, {10, 10}}, {{0, 0}, {10, 10}}, 0.25f},
        {"nothing", {}, {}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(dj::audio::meanCpuLoad(c.current, c.previous), c.want) << c.what;
}

} // namespace
