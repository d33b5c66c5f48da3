// One instance per user session: a second start hands over to the first and
// leaves the user's settings alone; a killed instance does not block the
// next start; the exit code is the event loop's.
#include "app/application/instance_test_support.h"

#include "app/application/generic_application.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtWidgets/QWidget>

namespace {

using orvane::test::Instance;
using orvane::test::instanceEnvironment;
using orvane::test::isolatedRoot;
using orvane::test::makeRuntimeFolder;
using orvane::test::settingsFileOf;

using orvane::test::kHelper;
const QString kProgram = QStringLiteral(ORVANE_PROGRAM);

using orvane::test::app;

QString homeFolder(const QString& name)
{
    return isolatedRoot() + QStringLiteral("/homes/") + name;
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(data), data.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Ends the instance `first` of `runtime` with the message "quit", sent by a
// further start with the HOME `senderHome`; both end with 0.
void quitThroughAnotherStart(Instance& first, const QString& runtime, const QString& senderHome)
{
    Instance sender(kHelper, {QStringLiteral("send"), QStringLiteral("quit")},
                    instanceEnvironment(homeFolder(senderHome), runtime));
    ASSERT_TRUE(sender.waitForEnd());
    EXPECT_EQ(sender.process().exitCode(), 0);
    ASSERT_TRUE(first.waitForEnd());
    EXPECT_TRUE(first.lines().contains(QStringLiteral("message:quit")));
    EXPECT_EQ(first.process().exitCode(), 0);
}

TEST(SingleInstance, TheTestProcessIsTheFirstInstanceOfItsRuntimeFolder)
{
    EXPECT_FALSE(app()->isRunning());
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    EXPECT_EQ(QtGenericApplication::lockFilePath(QStringLiteral("orvane-40")),
              runtime + QStringLiteral("/orvane-40.lock"));
    EXPECT_TRUE(QFileInfo::exists(QtGenericApplication::lockFilePath(QStringLiteral("orvane-40"))));
    EXPECT_FALSE(app()->sendMessage(QStringLiteral("to nobody"), 100));
}

TEST(SingleInstance, AMessageFromASecondStartArrivesWhole)
{
    QWidget window;
    app()->setActivationWindow(&window, true);
    QSignalSpy received(app(), &dj::SingleApplication::messageReceived);
    const QString text = QStringLiteral("open \"Ä track.mp3\"");
    Instance second(kHelper, {QStringLiteral("send"), text},
                    instanceEnvironment(homeFolder(QStringLiteral("second")), qEnvironmentVariable("XDG_RUNTIME_DIR")));
    ASSERT_TRUE(second.waitForEnd()) << qPrintable(second.errorOutput());
    EXPECT_EQ(second.process().exitCode(), 0) << qPrintable(second.errorOutput());
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toString(), text);
    // The activation window is brought to the front.
    EXPECT_TRUE(window.isVisible());
    app()->setActivationWindow(nullptr, true);
}

TEST(SingleInstance, ProcessesWithOtherRuntimeFoldersDoNotMeet)
{
    Instance other(kHelper, {QStringLiteral("send"), QStringLiteral("hello")},
                   instanceEnvironment(homeFolder(QStringLiteral("other")), makeRuntimeFolder(QStringLiteral("other"))));
    ASSERT_TRUE(other.waitForEnd());
    EXPECT_EQ(other.process().exitCode(), 3);  // no instance runs there
}

// The second start exits 0 at once, the first receives the (empty) message,
// and the second process's settings file is untouched, even when damaged.
class SecondStart : public ::testing::TestWithParam<const char*> {};

TEST_P(SecondStart, HandsOverAndLeavesTheSettingsFileAsItWas)
{
    const QString runtime = makeRuntimeFolder(QStringLiteral("handover"));
    Instance first(kHelper, {QStringLiteral("run")}, instanceEnvironment(homeFolder(QStringLiteral("first")), runtime));
    ASSERT_TRUE(first.waitForLine(QStringLiteral("ready"))) << qPrintable(first.errorOutput());

    const QString secondHome = homeFolder(QStringLiteral("second"));
    const QString settings = settingsFileOf(secondHome);
    const QByteArray contents(GetParam());
    writeFile(settings, contents);

    Instance second(kProgram, {}, instanceEnvironment(secondHome, runtime));
    ASSERT_TRUE(second.waitForEnd()) << qPrintable(second.errorOutput());
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_TRUE(first.waitForLine(QStringLiteral("message:")));

    EXPECT_EQ(readFile(settings), contents);
    EXPECT_EQ(QDir(QFileInfo(settings).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("config.xml")});

    // Closing the first instance's main window ends it cleanly.
    Instance closer(kHelper, {QStringLiteral("send"), QStringLiteral("close")},
                    instanceEnvironment(homeFolder(QStringLiteral("closer")), runtime));
    ASSERT_TRUE(closer.waitForEnd());
    EXPECT_EQ(closer.process().exitCode(), 0);
    ASSERT_TRUE(first.waitForEnd()) << qPrintable(first.errorOutput());
    EXPECT_EQ(first.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process().exitCode(), 0);
    // Its shut-down wrote its own settings file.
    EXPECT_TRUE(QFileInfo::exists(settingsFileOf(homeFolder(QStringLiteral("first")))));
}

INSTANTIATE_TEST_SUITE_P(SettingsFiles, SecondStart,
                         ::testing::Values("<config>\n  <general>\n    <lang-file-sufix>de</lang-file-sufix>\n"
                                           "  </general>\n</config>\n",
                                           "<config><general><unclosed>\n"));

TEST(SingleInstance, AKilledInstanceDoesNotBlockTheNextStart)
{
    const QString runtime = makeRuntimeFolder(QStringLiteral("stale"));
    {
        Instance killed(kHelper, {QStringLiteral("run")},
                        instanceEnvironment(homeFolder(QStringLiteral("killed")), runtime));
        ASSERT_TRUE(killed.waitForLine(QStringLiteral("ready"))) << qPrintable(killed.errorOutput());
        killed.process().kill();
        ASSERT_TRUE(killed.waitForEnd());
    }
    // The lock file and the socket of the killed instance are still there.
    ASSERT_TRUE(QFileInfo::exists(runtime + QStringLiteral("/orvane-40.lock")));

    Instance next(kHelper, {QStringLiteral("run")}, instanceEnvironment(homeFolder(QStringLiteral("next")), runtime));
    ASSERT_TRUE(next.waitForLine(QStringLiteral("ready"))) << qPrintable(next.errorOutput());

    quitThroughAnotherStart(next, runtime, QStringLiteral("sender"));
}

TEST(SingleInstance, AStartWhoseFirstInstanceEndsDuringTheHandOverTakesItsPlace)
{
    const QString runtime = makeRuntimeFolder(QStringLiteral("takeover"));
    // A first instance that is ending: it holds the lock, and when the new
    // start connects it lets the lock go and closes without answering.
    QLockFile lock(runtime + QStringLiteral("/orvane-40.lock"));
    ASSERT_TRUE(lock.tryLock(0));
    QLocalServer server;
    ASSERT_TRUE(server.listen(runtime + QStringLiteral("/orvane-40.socket")));
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&] {
        QLocalSocket* socket = server.nextPendingConnection();
        lock.unlock();
        server.close();
        socket->abort();
    });

    Instance next(kHelper, {QStringLiteral("run")}, instanceEnvironment(homeFolder(QStringLiteral("takeover")), runtime));
    ASSERT_TRUE(next.waitForLine(QStringLiteral("ready"))) << qPrintable(next.errorOutput());

    // It is the first instance now: a further start hands over to it.
    quitThroughAnotherStart(next, runtime, QStringLiteral("takeover-sender"));
}

// A first instance that holds its place but does not answer (frozen): the
// new start says so on standard error (and in a box, which stays up) instead
// of ending silently.
TEST(SingleInstance, AFirstInstanceThatDoesNotAnswerIsReported)
{
    const QString runtime = makeRuntimeFolder(QStringLiteral("frozen"));
    QLockFile lock(runtime + QStringLiteral("/orvane-40.lock"));
    ASSERT_TRUE(lock.tryLock(0));
    QLocalServer server;  // accepts connections, never reads them
    ASSERT_TRUE(server.listen(runtime + QStringLiteral("/orvane-40.socket")));

    const QString home = homeFolder(QStringLiteral("frozen"));
    Instance next(kProgram, {}, instanceEnvironment(home, runtime));
    ASSERT_TRUE(next.waitForError(QStringLiteral("is already running but does not answer")))
        << qPrintable(next.errorOutput());
    EXPECT_EQ(next.process().state(), QProcess::Running);  // the box is up
    EXPECT_FALSE(QFileInfo::exists(settingsFileOf(home)));
}

// Two processes whose runtime folders differ do not meet as instances, but
// never share one settings file: the second one says so and writes nothing.
TEST(SingleInstance, TheSettingsFileIsLockedAcrossRuntimeFolders)
{
    const QString home = homeFolder(QStringLiteral("shared"));
    Instance first(kHelper, {QStringLiteral("run")},
                   instanceEnvironment(home, makeRuntimeFolder(QStringLiteral("shared-one"))));
    ASSERT_TRUE(first.waitForLine(QStringLiteral("ready"))) << qPrintable(first.errorOutput());
    ASSERT_TRUE(QFileInfo::exists(settingsFileOf(home) + QStringLiteral(".lock")));

    Instance second(kProgram, {}, instanceEnvironment(home, makeRuntimeFolder(QStringLiteral("shared-two"))));
    ASSERT_TRUE(second.waitForError(QStringLiteral("is already running with the settings in")))
        << qPrintable(second.errorOutput());
    second.process().kill();
    ASSERT_TRUE(second.waitForEnd());
    quitThroughAnotherStart(first, makeRuntimeFolder(QStringLiteral("shared-one")), QStringLiteral("shared-sender"));
    EXPECT_FALSE(QFileInfo::exists(settingsFileOf(home) + QStringLiteral(".lock")));
}

// Without a display the program says that it needs one and ends with 1,
// instead of aborting.
struct NoDisplayCase {
    const char* name;
    QStringList set;  // NAME=value
};

void PrintTo(const NoDisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, TheProgramSaysItNeedsADisplayAndEnds)
{
    QProcessEnvironment env = instanceEnvironment(homeFolder(QStringLiteral("nodisplay")),
                                                  makeRuntimeFolder(QStringLiteral("nodisplay")));
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    for (const QString& setting : GetParam().set)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    Instance program(kProgram, {}, env);
    ASSERT_TRUE(program.waitForEnd()) << qPrintable(program.errorOutput());
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 1);
    EXPECT_TRUE(program.errorOutput().contains(QStringLiteral("needs a graphical display")))
        << qPrintable(program.errorOutput());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoDisplay,
    ::testing::Values(NoDisplayCase{"NothingSet", {}},
                      NoDisplayCase{"X11WithoutDisplay", {QStringLiteral("QT_QPA_PLATFORM=xcb")}},
                      NoDisplayCase{"DisplayWithoutServer",
                                    {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=:97")}}),
    [](const ::testing::TestParamInfo<NoDisplayCase>& info) { return std::string(info.param.name); });

TEST(ProgramEntry, TheExitCodeIsTheEventLoopsResult)
{
    Instance program(kHelper, {QStringLiteral("exit"), QStringLiteral("7")},
                     instanceEnvironment(homeFolder(QStringLiteral("exit")), makeRuntimeFolder(QStringLiteral("exit"))));
    ASSERT_TRUE(program.waitForEnd()) << qPrintable(program.errorOutput());
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 7);
}

} // namespace
