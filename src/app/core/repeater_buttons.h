#pragma once
// Repeats the actions of held controller buttons: each held binding is sent
// again once its interval (milliseconds, in its value's `extra`) has passed
// since it was last sent. Used only by the controller input thread that owns it.

#include "controllers/types/console_action.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

namespace dj {

class RepeaterButtons : public QObject {
    Q_OBJECT
public:
    // A held binding and when it was last sent (monotonic milliseconds).
    struct ActionTime {
        ConsoleAction action;
        qint64 last_sent_ms = 0;
    };

    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    explicit RepeaterButtons(QObject* parent = nullptr);

    // The held bindings, keyed by control name; visited in key order.
    QMap<QString, ActionTime>& entries() { return m_entries; }
    const QMap<QString, ActionTime>& entries() const { return m_entries; }

    // Holds a binding from now on, under its control's name, replacing the
    // binding held there; stamped with now(), so its first repeat comes one
    // interval after the press.
    void addAction(const ConsoleAction& binding);

    // The next held binding that is due (stamped with the current time), or
    // null. Each call sends at most one binding; the bindings take turns.
    // The pointer stays valid until the entries change.
    ConsoleAction* sendMessages();

    // The time the repeater compares with; a test may replace the clock.
    qint64 now() const { return m_clock(); }
    void setClock(Clock clock);

private:
    void advanceCursor();

    QMap<QString, ActionTime> m_entries;
    int m_cursor = 0;
    Clock m_clock;
};

} // namespace dj
