/*
 * Holds a time limit over one connection's statements by installing SQLite's progress and busy
 * handlers on its raw handle for as long as a SaveDeadline lives. Both handlers compare the steady
 * clock with an end fixed at construction. Once that end has passed, the progress handler returns
 * nonzero, so SQLite interrupts the running statement, and the busy handler returns 0, so a locked
 * statement fails busy. Either case sets the expired flag. The destructor removes the progress
 * handler and puts a plain busy timeout back, which also replaces the busy handler.
 */
#include "library/db/save_deadline.h"

#include "library/db/connection_target.h"
#include "library/db/sqlite_rows.h"

#include <QtSql/QSqlDatabase>

#include <sqlite3.h>

#include <thread>

namespace dj::dbase {

namespace {

// Shared by every deadline and read only at construction, so a change affects only deadlines made
// afterwards.
std::atomic<int> g_limitMs{5000};
// Virtual machine steps between two looks at the clock.
constexpr int kStepsBetweenLooks = 1000;
constexpr auto kBusyPause = std::chrono::milliseconds(5);

}  // namespace

int SaveDeadline::limitMs()
{
    return g_limitMs.load();
}

void SaveDeadline::setLimitMs(int milliseconds)
{
    g_limitMs = milliseconds;
}

SaveDeadline::SaveDeadline(const QSqlDatabase& db)
    : m_handle(sqliteHandle(db))
    , m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs()))
{
    if (!m_handle)
        return;
    // SQLite calls onProgress about every kStepsBetweenLooks virtual machine instructions of a
    // statement on this handle.
    sqlite3_progress_handler(m_handle, kStepsBetweenLooks, &SaveDeadline::onProgress, this);
    sqlite3_busy_handler(m_handle, &SaveDeadline::onBusy, this);
}

SaveDeadline::~SaveDeadline()
{
    if (!m_handle)
        return;
    sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
    // Setting a busy timeout replaces the busy handler installed by the constructor.
    sqlite3_busy_timeout(m_handle, busyTimeoutMs());
}

bool SaveDeadline::pastLimit()
{
    if (std::chrono::steady_clock::now() < m_end)
        return false;
    m_expired = true;
    return true;
}

int SaveDeadline::onProgress(void* self)
{
    return static_cast<SaveDeadline*>(self)->pastLimit() ? 1 : 0;
}

// Waits a little and tries again, until the limit.
int SaveDeadline::onBusy(void* self, int)
{
    if (static_cast<SaveDeadline*>(self)->pastLimit())
        return 0;
    std::this_thread::sleep_for(kBusyPause);
    // Returning 1 makes SQLite retry the lock. With a 5000 ms limit and 5 ms pauses, that is at
    // most about 1000 tries.
    return 1;
}

}  // namespace dj::dbase
