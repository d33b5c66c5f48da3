#pragma once
// Collects the debug lines (qDebug and friends) written while an instance
// lives, in place of printing them; one instance at a time. With
// Threads::ThisOne only the lines of the thread that made the instance are
// collected, the others' go on to the handler installed before (a test whose
// code under test starts workers of its own).
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QtGlobal>

#include <atomic>

namespace orvane::test {

class DebugLines {
public:
    enum class Threads { All, ThisOne };

    explicit DebugLines(Threads threads = Threads::All)
    {
        lines().clear();
        state().onlyThread = threads == Threads::ThisOne ? QThread::currentThread() : nullptr;
        state().previous = qInstallMessageHandler(&DebugLines::record);
    }
    ~DebugLines()
    {
        qInstallMessageHandler(state().previous);
        state().onlyThread = nullptr;
    }
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    // The lines collected so far (by the living instance, or the last one).
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }

private:
    struct State {
        std::atomic<QThread*> onlyThread{nullptr};
        QtMessageHandler previous = nullptr;
    };
    static State& state()
    {
        static State current;
        return current;
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        const QThread* only = state().onlyThread.load();
        if (only && QThread::currentThread() != only) {
            if (state().previous)
                state().previous(type, context, text);
            return;
        }
        lines() << text;
    }
};

}  // namespace orvane::test
