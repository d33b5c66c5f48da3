/*
 * Holds the last alert in one function-local static behind a mutex; setAlert replaces its fields
 * and getAlert returns a copy, both under the lock.
 */
#include "app/base/alert.h"

#include <QMutex>
#include <QMutexLocker>

namespace dj {

namespace {

struct LastAlert {
    QMutex mutex;
    UIDJError alert;
};

LastAlert& lastAlert()
{
    // Built on its first call.
    static LastAlert instance;
    return instance;
}

} // namespace

UIDJError getAlert()
{
    LastAlert& last = lastAlert();
    QMutexLocker lock(&last.mutex);
    return last.alert;
}

void setAlert(DJErrorEnum kind, int priority, QString text)
{
    LastAlert& last = lastAlert();
    QMutexLocker lock(&last.mutex);
    last.alert.kind = kind;
    last.alert.priority = priority;
    last.alert.text = std::move(text);
}

} // namespace dj
