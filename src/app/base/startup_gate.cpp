#include "app/base/startup_gate.h"

#include <QtCore/QMetaObject>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QObject>

#include <utility>
#include <vector>

namespace dj {

namespace {

struct KeptWork {
    QObject* context = nullptr;
    std::function<void()> work;
    QMetaObject::Connection watch;  // drops the work when the context goes
};

struct Gate {
    QMutex mutex;
    bool held = false;
    std::vector<KeptWork> kept;
};

// Never destroyed: a context may go while the program's statics are torn down.
Gate& gate()
{
    static Gate* const instance = new Gate;
    return *instance;
}

void forget(QObject* context)
{
    Gate& g = gate();
    QMutexLocker lock(&g.mutex);
    std::erase_if(g.kept, [context](const KeptWork& kept) { return kept.context == context; });
}

} // namespace

void StartupGate::hold()
{
    Gate& g = gate();
    QMutexLocker lock(&g.mutex);
    g.held = true;
}

// The work is queued while the mutex is held: a context being destroyed in
// another thread either has its work removed first or finds it posted, and
// its destructor then removes the posted call.
void StartupGate::open()
{
    Gate& g = gate();
    QMutexLocker lock(&g.mutex);
    g.held = false;
    std::vector<KeptWork> kept = std::exchange(g.kept, {});
    for (KeptWork& item : kept) {
        QObject::disconnect(item.watch);
        QMetaObject::invokeMethod(item.context, std::move(item.work), Qt::QueuedConnection);
    }
}

bool StartupGate::isHeld()
{
    Gate& g = gate();
    QMutexLocker lock(&g.mutex);
    return g.held;
}

void StartupGate::whenOpen(QObject* context, std::function<void()> work)
{
    if (!context || !work)
        return;
    Gate& g = gate();
    {
        QMutexLocker lock(&g.mutex);
        if (g.held) {
            KeptWork item{context, std::move(work), {}};
            item.watch = QObject::connect(context, &QObject::destroyed, [context] { forget(context); });
            g.kept.push_back(std::move(item));
            return;
        }
    }
    work();
}

} // namespace dj
