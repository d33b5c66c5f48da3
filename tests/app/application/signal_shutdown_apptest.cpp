// The end of the program asked for by the desktop session or a terminal
// (SIGTERM, SIGINT, SIGHUP) runs the same orderly shut-down as closing the
// window: the settings file and the library's queued saves are written, the
// instance's lock and socket go, and the exit code is 128 + the signal.
#include "app/application/instance_test_support.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtXml/QDomDocument>

#include <csignal>

namespace {

using orvane::test::Instance;
using orvane::test::instanceEnvironment;
using orvane::test::isolatedRoot;
using orvane::test::makeRuntimeFolder;
using orvane::test::settingsFileOf;

using orvane::test::kHelper;

QString signalHomeFolder(const QString& name) { return isolatedRoot() + QStringLiteral("/signal-homes/") + name; }

// The text of <audio><name> in a settings file; "<missing>" without one.
QString storedAudioValue(const QString& settingsFile, const QString& name)
{
    QFile file(settingsFile);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return QStringLiteral("<missing>");
    const QDomElement value =
        document.documentElement().firstChildElement(QStringLiteral("audio")).firstChildElement(name);
    return value.isNull() ? QStringLiteral("<missing>") : value.text();
}

// The track paths stored in the library database below `home`.
QStringList storedTrackPaths(const QString& home)
{
    QDirIterator it(home, {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
    if (!it.hasNext())
        return {QStringLiteral("<no database>")};
    const QString file = it.next();
    QStringList paths;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("after-signal"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT absolutepath FROM tracks")))
                while (query.next())
                    paths << query.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("after-signal"));
    return paths;
}

// Standard error without the offscreen platform's notes on what it does not
// support (a desktop's platform has none of them).
QString withoutPlatformNotes(const QString& errors)
{
    QStringList lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("This plugin does not support")); });
    return lines.join(QLatin1Char('\n'));
}

// What an instance leaves behind in its runtime folder and beside its
// settings file: nothing of its lock or socket.
void expectNoLockOrSocket(const QString& home, const QString& runtime)
{
    EXPECT_EQ(QDir(runtime).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_FALSE(QFileInfo::exists(settingsFileOf(home) + QStringLiteral(".lock")));
}

struct SignalCase {
    const char* name;
    int number;
};

class EndedBySignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(EndedBySignal, SavesTheSessionAndLeavesNoInstanceFiles)
{
    const SignalCase& c = GetParam();
    const QString home = signalHomeFolder(QString::fromLatin1(c.name));
    const QString runtime = makeRuntimeFolder(QStringLiteral("signal-") + QString::fromLatin1(c.name));
    Instance instance(kHelper, {QStringLiteral("edit"), QStringLiteral("16383")}, instanceEnvironment(home, runtime));
    ASSERT_TRUE(instance.waitForLine(QStringLiteral("ready"))) << qPrintable(instance.errorOutput());

    ASSERT_EQ(::kill(pid_t(instance.process().processId()), c.number), 0);
    ASSERT_TRUE(instance.waitForEnd()) << qPrintable(instance.errorOutput());
    EXPECT_EQ(instance.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(instance.process().exitCode(), 128 + c.number);

    // A quiet start and close: no database probes, no timer warnings (the
    // offscreen platform's own notes aside).
    EXPECT_EQ(withoutPlatformNotes(instance.errorOutput()), QString());
    EXPECT_NEAR(storedAudioValue(settingsFileOf(home), QStringLiteral("master-volume")).toDouble(), 0.5, 1e-3);
    // Beside the decks' default sample kit (.m4a), which the slots list at start-up.
    QStringList tracks = storedTrackPaths(home);
    tracks.removeIf([](const QString& path) { return path.endsWith(QStringLiteral(".m4a")); });
    EXPECT_EQ(tracks, QStringList{QStringLiteral("/music/queued.mp3")});
    expectNoLockOrSocket(home, runtime);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal,
                         ::testing::Values(SignalCase{"term", SIGTERM}, SignalCase{"int", SIGINT},
                                           SignalCase{"hup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// During the splash the start-up stops at its next step and shuts down what
// it had started (here the engine, whose thread has barely run): the window
// is never shown, the settings file is written, nothing leaks.
TEST(SignalShutdown, ASignalDuringTheSplashStopsTheStartUp)
{
    const QString home = signalHomeFolder(QStringLiteral("splash"));
    const QString runtime = makeRuntimeFolder(QStringLiteral("signal-splash"));
    Instance instance(kHelper,
                      {QStringLiteral("raise-at"), QStringLiteral("Loading audio database"), QString::number(SIGINT)},
                      instanceEnvironment(home, runtime));
    ASSERT_TRUE(instance.waitForEnd()) << qPrintable(instance.errorOutput());
    EXPECT_EQ(instance.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(instance.process().exitCode(), 128 + SIGINT) << qPrintable(instance.errorOutput());
    EXPECT_FALSE(instance.lines().contains(QStringLiteral("ready")));
    EXPECT_TRUE(QFileInfo::exists(settingsFileOf(home)));
    expectNoLockOrSocket(home, runtime);
}

// The shut-down is held (the helper sleeps for a minute once the event loop
// ended); a second signal ends the program at once.
TEST(SignalShutdown, ASecondSignalDuringTheShutDownEndsTheProgramAtOnce)
{
    const QString home = signalHomeFolder(QStringLiteral("second"));
    const QString runtime = makeRuntimeFolder(QStringLiteral("signal-second"));
    Instance instance(kHelper, {QStringLiteral("slow-close")}, instanceEnvironment(home, runtime));
    ASSERT_TRUE(instance.waitForLine(QStringLiteral("ready"))) << qPrintable(instance.errorOutput());
    const auto pid = pid_t(instance.process().processId());
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(instance.waitForLine(QStringLiteral("closing")))
        << instance.process().exitCode() << " " << qPrintable(instance.errorOutput());
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(instance.waitForEnd(20000)) << "the second signal did not end the held shut-down";
    EXPECT_EQ(instance.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(instance.process().exitCode(), 128 + SIGTERM);
}

}  // namespace
