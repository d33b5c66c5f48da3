/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal. The handler claims a single received-signal
 * slot and writes the number into a non-blocking pipe. A socket notifier on the pipe's read end
 * then emits shutdownRequested in the thread that built the object.
 */
#include "app/signal_shutdown.h"

#include <QtCore/QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace dj::main {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> g_received{0};
int g_pipe[2] = {-1, -1};

static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe: an atomic exchange, write() and _exit() only.
extern "C" void onShutdownSignal(int number)
{
    int none = 0;
    // Only the first signal wins the exchange and writes a byte, so at most one byte is ever
    // written. Any later signal exits with 128 + its number, for example 130 for SIGINT.
    if (!g_received.compare_exchange_strong(none, number))
        ::_exit(128 + number);
    // errno is restored because write() may change it under the interrupted code.
    const int savedErrno = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

bool installHandlers()
{
    // The pipe is non-blocking, so the handler's write never blocks and readPipe's loop ends once
    // the pipe is empty. If pipe2 fails, no handler is installed and the signals keep their
    // default action.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onShutdownSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
    return true;
}

}  // namespace

SignalShutdown::SignalShutdown(QObject* parent) : QObject(parent)
{
    // The static local installs the handlers once per process; later objects only add a notifier.
    static const bool installed = installHandlers();
    if (!installed)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalShutdown::readPipe);
}

SignalShutdown::~SignalShutdown() = default;

int SignalShutdown::receivedSignal() { return g_received.load(); }

int SignalShutdown::exitCode(int normalCode)
{
    const int number = receivedSignal();
    return number != 0 ? 128 + number : normalCode;
}

void SignalShutdown::readPipe()
{
    char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1)
        emit shutdownRequested(int(static_cast<unsigned char>(byte)));
}

}  // namespace dj::main

#include "moc_signal_shutdown.cpp"
