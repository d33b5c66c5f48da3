// The volume watcher: changes joined into one signal per burst, a watched
// volumes folder, and real mounts and unmounts of a tmpfs in a mount
// namespace of a child process's own.
#include "library/db/volume_watcher.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace volume_watcher_test {

using dj::dbase::VolumeWatcher;

// Tests a VolumeWatcher that turns change notices from a mount table and a volumes folder into
// volumesChanged signals, joining the notices of one burst into a single signal that carries a
// noted path. Some tests call noteChange directly; others make and remove folders in a temporary
// volumes folder. The real-mount test reruns this same binary as a child, marked by
// kChildVariable, which mounts a tmpfs in its own mount namespace and prints its signal count for
// the parent to check. A child that may not unshare prints MOUNTS-REFUSED instead, and the parent
// then skips.
const char* const kChildVariable = "ORVANE_VOLUME_WATCHER_CHILD";

TEST(VolumeWatcher, ChangesOfOneBurstGiveOneSignal)
{
    VolumeWatcher watcher{QString(), QString()};
    QSignalSpy spy(&watcher, &VolumeWatcher::volumesChanged);
    watcher.noteChange(QStringLiteral("/proc/self/mountinfo"));
    watcher.noteChange(QStringLiteral("/Volumes"));
    // The 100 ms pause falls inside the burst, so the third notice joins the first two rather than
    // starting a second signal.
    QTest::qWait(100);
    watcher.noteChange(QStringLiteral("/proc/self/mountinfo"));
    ASSERT_TRUE(spy.wait(120000));
    // Waiting a full burst longer shows that no second signal follows from the notices already
    // given.
    QTest::qWait(VolumeWatcher::kBurstMs + 200);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("/proc/self/mountinfo"));

    // The next change after the burst is a burst of its own.
    watcher.noteChange(QStringLiteral("/Volumes"));
    ASSERT_TRUE(spy.wait(120000));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("/Volumes"));
}

TEST(VolumeWatcher, AVolumeFolderComingAndGoingInTheVolumesFolderIsAChange)
{
    QTemporaryDir volumes;
    ASSERT_TRUE(volumes.isValid());
    VolumeWatcher watcher(QString(), volumes.path());
    ASSERT_TRUE(watcher.watchesVolumesFolder());
    QSignalSpy spy(&watcher, &VolumeWatcher::volumesChanged);
    ASSERT_TRUE(QDir(volumes.path()).mkdir(QStringLiteral("Stick")));
    // The 120 s wait is only an upper bound: spy.wait returns as soon as the signal arrives.
    ASSERT_TRUE(spy.wait(120000));
    EXPECT_EQ(spy.at(0).at(0).toString(), volumes.path());
    ASSERT_TRUE(QDir(volumes.path()).rmdir(QStringLiteral("Stick")));
    ASSERT_TRUE(spy.wait(120000));
    EXPECT_EQ(spy.count(), 2);
}

// What cannot be watched is left out, with nothing signalled.
TEST(VolumeWatcher, MissingOrUnusableSourcesAreNotWatched)
{
    QTemporaryDir folder;
    const QString plainFile = folder.filePath(QStringLiteral("plain"));
    QFile file(plainFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct {
        const char* name;
        QString mountTable;
        QString volumes;
        bool mountTableWatched;
    } cases[] = {
        {"nothing named", QString(), QString(), false},
        {"missing files", folder.filePath(QStringLiteral("no-table")), folder.filePath(QStringLiteral("no-folder")), false},
        {"a file as the volumes folder", QString(), plainFile, false},
        {"a plain file as the mount table", plainFile, QString(), true},
    };
    // A plain file is accepted as a mount table, but the volumes folder must be an existing
    // directory. No case may signal within the 50 ms wait.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeWatcher watcher(c.mountTable, c.volumes);
        EXPECT_EQ(watcher.watchesMountTable(), c.mountTableWatched);
        EXPECT_FALSE(watcher.watchesVolumesFolder());
        QSignalSpy spy(&watcher, &VolumeWatcher::volumesChanged);
        QTest::qWait(50);
        EXPECT_EQ(spy.count(), 0);
    }
}

// The child: in a mount namespace of its own, mounts and unmounts a tmpfs
// and reports the signals of a watcher over its real mount table.
TEST(VolumeWatcherChild, MountsAndUnmounts)
{
    // Without the variable the child test is skipped, so an ordinary run never unshares or mounts
    // anything.
    if (!qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "runs only as the child of the mount test";
    // Private: nothing mounted here reaches the parent's namespace.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        // The marker lets the parent tell a refused namespace from a failure. Returning without a
        // failed assertion keeps the child's exit code at 0.
        std::printf("\nMOUNTS-REFUSED %s\n", std::strerror(errno));
        std::fflush(stdout);
        return;
    }
    QTemporaryDir point;
    ASSERT_TRUE(point.isValid());
    const QByteArray target = QFile::encodeName(point.path());
    // The default watcher reads the process's real mount table, and that path is what the mount
    // signal carries.
    VolumeWatcher watcher;
    ASSERT_TRUE(watcher.watchesMountTable());
    QSignalSpy spy(&watcher, &VolumeWatcher::volumesChanged);
    // A quiet burst shows the watcher's setup signals nothing, so the printed count holds only the
    // mount and the unmount.
    QTest::qWait(VolumeWatcher::kBurstMs + 100);
    ASSERT_EQ(spy.count(), 0);

    ASSERT_EQ(::mount("orvane-test", target.constData(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    ASSERT_TRUE(spy.wait(120000));
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("/proc/self/mountinfo"));
    ASSERT_EQ(::umount2(target.constData(), 0), 0) << std::strerror(errno);
    ASSERT_TRUE(spy.wait(120000));
    // The extra wait lets any late signal arrive before the count is printed; the parent expects
    // exactly 2.
    QTest::qWait(VolumeWatcher::kBurstMs + 100);
    std::printf("\nMOUNT-SIGNALS %d\n", int(spy.count()));
    std::fflush(stdout);
}

TEST(VolumeWatcher, AMountAndAnUnmountEachGiveASignal)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Only the child test runs, so its markers are what the parent reads from standard output,
    // while its errors pass straight to the parent's error channel.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=VolumeWatcherChild.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAllStandardOutput();
    if (output.contains("MOUNTS-REFUSED"))
        GTEST_SKIP() << "mount namespaces are not permitted here: " << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("MOUNT-SIGNALS 2")) << output.toStdString();
}

}  // namespace volume_watcher_test
