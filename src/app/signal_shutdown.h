#pragma once
// The end of the program asked for by the desktop session or a terminal:
// SIGTERM, SIGINT and SIGHUP. The signal handler only records the signal and
// writes one byte into a pipe; a socket notifier in the GUI thread reads it
// and emits shutdownRequested(), which starts the same orderly shut-down as
// closing the window. A second signal while the program is already shutting
// down ends it at once with 128 + that signal's number.
#include <QtCore/QObject>

class QSocketNotifier;

namespace dj::main {

class SignalShutdown : public QObject {
    Q_OBJECT
public:
    // Installs the handlers (once per process; they stay installed after
    // this object is gone, so that a second signal always ends the program)
    // and starts watching the pipe in the calling thread.
    explicit SignalShutdown(QObject* parent = nullptr);
    ~SignalShutdown() override;

    // The first signal received, 0 while none came.
    static int receivedSignal();
    // 128 + receivedSignal(), or `normalCode` when no signal came.
    static int exitCode(int normalCode);

signals:
    void shutdownRequested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace dj::main
