#pragma once
// The connections of one thread other than the library's own: Qt lets a
// connection be used only in the thread that made it, so every other thread
// (save and maintenance workers, the engine thread) gets its own connection
// per root. They live in the thread's local storage and are closed and
// removed when the thread ends.
#include "library/db/connection_target.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>

class QSqlDatabase;

namespace dj::dbase {

class ThreadConnections {
public:
    // The calling thread's connections, made on first use.
    static ThreadConnections& current();

    ThreadConnections() = default;
    ThreadConnections(const ThreadConnections&) = delete;
    ThreadConnections& operator=(const ThreadConnections&) = delete;
    // Closes and removes every connection of the thread.
    ~ThreadConnections();

    // The thread's connection to `root` of the library object `owner`.
    // `target` is how the library's thread opened the root (none while it is
    // closed there); with `open` the connection is opened like it, once per
    // opening there. Connections of an earlier library object are dropped.
    QSqlDatabase* connection(quint64 owner, const QString& root,
                             const std::optional<ConnectionTarget>& target, bool open);
    // Drops the connection to a root that is no longer registered.
    void drop(const QString& root);
    bool holds(const QString& root) const;

private:
    struct Entry {
        QSqlDatabase* db = nullptr;
        quint64 generation = 0;  // of the target it was opened with; 0 closed
    };

    Entry& entryFor(const QString& root);
    void dropAll();

    quint64 m_owner = 0;
    QHash<QString, Entry> m_entries;
};

} // namespace dj::dbase
