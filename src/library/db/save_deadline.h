#pragma once
// A time limit for the statements of one save on a connection: while it
// lives, a statement that runs past the limit (a trigger that never ends) is
// interrupted, and a lock held by another connection is waited for only
// until the limit. Its end puts the connection's usual busy timeout back.
#include <atomic>
#include <chrono>

class QSqlDatabase;
struct sqlite3;

namespace dj::dbase {

class SaveDeadline {
public:
    // Starts the limit on `db` (an open QSQLITE connection; nothing happens
    // for another one).
    explicit SaveDeadline(const QSqlDatabase& db);
    ~SaveDeadline();

    SaveDeadline(const SaveDeadline&) = delete;
    SaveDeadline& operator=(const SaveDeadline&) = delete;

    // A statement was interrupted or a lock given up because the limit had
    // passed: what the save wrote is not whole.
    bool expired() const { return m_expired.load(); }

    // The limit in milliseconds: 5000 unless a test shortens it.
    static int limitMs();
    static void setLimitMs(int milliseconds);

private:
    static int onProgress(void* self);
    static int onBusy(void* self, int attempts);
    bool pastLimit();

    sqlite3* m_handle = nullptr;
    std::chrono::steady_clock::time_point m_end;
    std::atomic<bool> m_expired{false};
};

}  // namespace dj::dbase
