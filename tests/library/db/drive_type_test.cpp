// The removable-volume test: -1 for a missing path (the probe is not asked),
// otherwise the probe's answer as 1 or 0.
#include "library/db/drive_type.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

namespace {

using dj::dbase::GetDriveType;
using dj::dbase::setRemovableProbe;

// Counts probe calls, so a test can see whether GetDriveType asked the probe at all.
int g_probeCalls = 0;

class DriveType : public ::testing::Test {
protected:
    void SetUp() override { g_probeCalls = 0; }
    // Passing nullptr brings back the system probe, which the second test depends on.
    void TearDown() override { setRemovableProbe(nullptr); }
};

TEST_F(DriveType, AnswersMinusOneZeroOrOneThroughTheProbe)
{
    setRemovableProbe([](const QString&) {
        ++g_probeCalls;
        return true;
    });
    // A missing path gives -1 before the probe is asked, so the count stays 0.
    EXPECT_EQ(GetDriveType(QDir::homePath() + QStringLiteral("/missing/path")), -1);
    EXPECT_EQ(g_probeCalls, 0);
    EXPECT_EQ(GetDriveType(QDir::homePath()), 1);
    EXPECT_EQ(g_probeCalls, 1);

    setRemovableProbe([](const QString&) { return false; });
    EXPECT_EQ(GetDriveType(QDir::homePath()), 0);
}

TEST_F(DriveType, TheSystemProbeFindsTheTestsHomeOnAFixedDisk)
{
    EXPECT_EQ(GetDriveType(QDir::homePath()), 0);
    // An empty path counts as missing.
    EXPECT_EQ(GetDriveType(QString()), -1);
}

} // namespace
