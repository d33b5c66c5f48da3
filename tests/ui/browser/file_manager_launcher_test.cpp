// The file-manager launcher against a real message bus: a private
// dbus-daemon started by the test (skipped where there is none), a service
// registered as org.freedesktop.FileManager1 on its own connection, and the
// launcher calling it from another.
#include "ui/browser/file_manager_launcher.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace browser_test {
namespace {

// The service name also serves as the interface name; the test checks that the call's interface
// equals it.
const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");

// The file manager's side: records every call and answers with an empty reply.
class FakeFileManager : public QDBusVirtualObject {
public:
    // Records every message and answers each with an empty reply; returning true marks it as
    // handled, so no error reply goes out.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        calls.push_back(message);
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return QString(); }

    std::vector<QDBusMessage> calls;
};

// SetUp starts a private bus daemon, reads its address from its output and connects the caller.
// registerFileManager adds a second connection that owns the service name. TearDown undoes all of
// this.
class FileManagerLauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        // Without a dbus-daemon the test is skipped rather than failed.
        if (daemon.isEmpty())
            GTEST_SKIP() << "no dbus-daemon on this machine";
        bus.setProgram(daemon);
        // "--nofork" keeps the daemon a child of the QProcess so it can be terminated;
        // "--print-address=1" writes the bus address to standard output.
        bus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        bus.start();
        ASSERT_TRUE(bus.waitForStarted(30000));
        // Waits until a whole line has arrived, or until a wait for more output fails or times
        // out.
        while (!bus.canReadLine() && bus.waitForReadyRead(30000)) {
        }
        address = QString::fromUtf8(bus.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        // A named connection, so TearDown can disconnect it by that name.
        caller.emplace(QDBusConnection::connectToBus(address, QStringLiteral("launcher-test-caller")));
        ASSERT_TRUE(caller->isConnected()) << caller->lastError().message().toStdString();
    }
    void TearDown() override
    {
        // The object is unregistered and the connection dropped here. Members are destroyed in
        // reverse order, and fileManager, declared after service, would otherwise be gone while
        // still registered.
        if (service) {
            service->unregisterObject(kPath);
            service.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("launcher-test-service"));
        }
        if (caller) {
            caller.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("launcher-test-caller"));
        }
        if (bus.state() != QProcess::NotRunning) {
            bus.terminate();
            bus.waitForFinished(30000);
        }
    }
    void registerFileManager()
    {
        // A second connection under its own name, so the caller and the service are distinct peers
        // on the bus.
        service.emplace(QDBusConnection::connectToBus(address, QStringLiteral("launcher-test-service")));
        ASSERT_TRUE(service->isConnected());
        ASSERT_TRUE(service->registerVirtualObject(kPath, &fileManager));
        // Claims the well-known name, so calls to it reach the virtual object.
        ASSERT_TRUE(service->registerService(kService));
    }

    QProcess bus;
    QString address;
    std::optional<QDBusConnection> caller;
    std::optional<QDBusConnection> service;
    FakeFileManager fileManager;
    // The folders the launcher passed to its fallback callback, in call order.
    std::vector<QUrl> fallbacks;
};

TEST_F(FileManagerLauncherTest, TheFileManagerGetsTheFilesUrlUnchanged)
{
    registerFileManager();
    // Quotes, a backslash and spaces in the name check that the URL reaches the file manager
    // unchanged.
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/music/say \"hi\" \\ now.mp3"));
    dj::view::showInFileManager(*caller, file, [this](const QUrl& folder) { fallbacks.push_back(folder); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileManager.calls.size() == std::size_t(1); }, 120000));
    EXPECT_EQ(fileManager.calls.size(), std::size_t(1));
    const QDBusMessage& call = fileManager.calls[0];
    EXPECT_EQ(call.interface(), kService);
    EXPECT_EQ(call.member(), QStringLiteral("ShowItems"));
    ASSERT_EQ(call.arguments().size(), 2);
    // The first argument is a list holding one URI, and the second is an empty string.
    const QStringList uris = call.arguments()[0].toStringList();
    ASSERT_EQ(uris.size(), 1);
    EXPECT_EQ(QUrl(uris[0]).toLocalFile(), file.toLocalFile());
    EXPECT_EQ(call.arguments()[1].toString(), QString());
    // The answer was sent before this round trip to the bus: no fallback after it.
    EXPECT_TRUE(caller->interface()->isServiceRegistered(kService).value());
    // Gives any late fallback a chance to run before checking that none was made.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fallbacks.empty());
}

TEST_F(FileManagerLauncherTest, WithoutAFileManagerTheFolderIsOpenedInstead)
{
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/music/set one/track.mp3"));
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/music/set one"));
    // No service on the bus: an error reply.
    dj::view::showInFileManager(*caller, file, [this](const QUrl& f) { fallbacks.push_back(f); });
    // The missing service gives an error reply, and the fallback gets the folder that holds the
    // file.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fallbacks.size() == std::size_t(1); }, 120000));
    EXPECT_EQ(fallbacks.size(), std::size_t(1));
    EXPECT_EQ(fallbacks[0], folder);
    // No bus at all: at once.
    dj::view::showInFileManager(QDBusConnection(QStringLiteral("not connected")), file,
                                [this](const QUrl& f) { fallbacks.push_back(f); });
    ASSERT_EQ(fallbacks.size(), 2u);
    EXPECT_EQ(fallbacks[1], folder);
}

}  // namespace
}  // namespace browser_test
