/*
 * Runs a private D-Bus session daemon and a gnome-keyring-daemon that serves only its secrets
 * component, and tracks whether both came up. start checks that all three programs exist, then
 * starts the bus and reads its address from a pipe, then starts the keyring with its password
 * written to standard input, and finally polls dbus-send until the secrets name is owned.
 * m_failure keeps the first reason for failing and is cleared only when every step succeeds, so
 * running() is true only then. stop sends SIGTERM to the keyring first and then to the bus, and
 * reaps each.
 */
#include "keyring_session.h"

#include <QtCore/QByteArray>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::test {
namespace {

// The longest start() waits for the keyring to take its name on the bus.
constexpr int kStartMs = 60000;

// Forks `program` with `arguments`; its standard output and input are the
// given descriptors (-1: inherited). Descriptors are made close-on-exec, so
// the child holds no other end of a pipe (a password pipe must reach its end).
pid_t spawn(const QByteArray& program, const QList<QByteArray>& arguments, int input, int output)
{
    // The parent gets the child's pid, or -1 if fork fails, and returns it as it is.
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // dup2 clears close-on-exec on the new descriptor, so standard input and output survive execv
    // while the originals close.
    if (input >= 0)
        dup2(input, STDIN_FILENO);
    if (output >= 0)
        dup2(output, STDOUT_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    // execv does not search PATH, which is why callers pass the full path from findExecutable.
    execv(program.constData(), argv.data());
    // Reached only if exec fails. _exit skips the forked copy's atexit handlers and stream
    // flushes.
    _exit(127);
}

void stopProcess(pid_t& pid)
{
    // A pid of -1 (never started, or fork failed) is skipped. Setting -1 afterwards makes a second
    // stop do nothing.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

}  // namespace

KeyringSession& KeyringSession::instance()
{
    static KeyringSession session;
    return session;
}

void KeyringSession::start()
{
    qunsetenv("XDG_CURRENT_DESKTOP");  // QtKeychain then takes the Secret Service
    for (const char* program : {"dbus-daemon", "gnome-keyring-daemon", "dbus-send"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            m_failure = QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)")
                            .arg(QString::fromLatin1(program));
            return;
        }
    }
    // Each helper sets m_failure when it fails, so returning early leaves running() false.
    if (!startBus() || !startKeyring())
        return;
    keepProcessOnBusLoss();
    m_failure.clear();
}

bool KeyringSession::startBus()
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_failure = QStringLiteral("no pipe");
        return false;
    }
    const QByteArray program = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")));
    // --print-address=1 writes the bus address to descriptor 1, which is the pipe's write end.
    m_bus = spawn(program, {"--session", "--nofork", "--print-address=1"}, -1, pipeFds[1]);
    // The parent must close its own write end; otherwise the read below would block forever if the
    // daemon exited without printing.
    close(pipeFds[1]);
    QByteArray address;
    char c = 0;
    // Reads one byte at a time up to the first newline, so nothing past the address is consumed.
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        address.append(c);
    close(pipeFds[0]);
    if (address.isEmpty()) {
        m_failure = QStringLiteral("dbus-daemon gave no address");
        return false;
    }
    // Set in this process, so the keyring, dbus-send and later D-Bus clients all use this bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    return true;
}

bool KeyringSession::startKeyring()
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_failure = QStringLiteral("no pipe");
        return false;
    }
    const QByteArray program = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")));
    // If the open fails, devNull is -1 and spawn leaves the keyring's output inherited.
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    m_keyring = spawn(program, {"--foreground", "--unlock", "--components=secrets"}, pipeFds[0], devNull);
    close(devNull);
    close(pipeFds[0]);
    const char password[] = "orvane-test-keyring";
    // The password is written without its terminating zero and without a newline. Closing the
    // write end next gives the keyring end of input.
    const ssize_t written = write(pipeFds[1], password, sizeof(password) - 1);
    close(pipeFds[1]);
    // A short or failed write counts as failure.
    if (written != ssize_t(sizeof(password) - 1)) {
        m_failure = QStringLiteral("the keyring took no password");
        return false;
    }
    const QDeadlineTimer deadline(kStartMs);
    // Polls every 50 ms, up to kStartMs, for the secrets name.
    while (!secretsOwned()) {
        if (deadline.hasExpired()) {
            m_failure = QStringLiteral("org.freedesktop.secrets never appeared on the test bus");
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

bool KeyringSession::secretsOwned() const
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    const QByteArray program = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("dbus-send")));
    pid_t ask = spawn(program,
                      {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                       "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"},
                      -1, pipeFds[1]);
    close(pipeFds[1]);
    QByteArray reply;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
        reply.append(buffer, got);
    close(pipeFds[0]);
    int status = 0;
    waitpid(ask, &status, 0);
    // dbus-send prints "boolean true" in its reply when the name has an owner. The exit status is
    // only reaped, not checked.
    return reply.contains("boolean true");
}

// GLib raises SIGTERM in a process whose session bus connection closes;
// this process outlives its bus at the end.
void KeyringSession::keepProcessOnBusLoss()
{
    // RTLD_NODELETE keeps the library mapped after this handle goes out of scope. Without GIO
    // nothing is changed.
    void* gio = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_NODELETE);
    if (!gio)
        return;
    using BusGet = void* (*)(int, void*, void*);
    using ExitOnClose = void (*)(void*, int);
    auto busGet = reinterpret_cast<BusGet>(dlsym(gio, "g_bus_get_sync"));
    auto setExitOnClose = reinterpret_cast<ExitOnClose>(dlsym(gio, "g_dbus_connection_set_exit_on_close"));
    if (!busGet || !setExitOnClose)
        return;
    constexpr int kSessionBus = 2;  // G_BUS_TYPE_SESSION
    // Passing 0 turns off exit-on-close on the session connection that g_bus_get_sync returns.
    if (void* connection = busGet(kSessionBus, nullptr, nullptr))
        setExitOnClose(connection, 0);
}

void KeyringSession::stop()
{
    // The keyring goes first because it depends on the bus.
    stopProcess(m_keyring);
    stopProcess(m_bus);
}

}  // namespace orvane::test
