#pragma once
// Runs the event loop until `done` holds or `timeoutMs` passed; the result is
// whether it held. For the gallery tools, which wait on background work.
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <functional>

namespace orvane::gallery {

inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace orvane::gallery
