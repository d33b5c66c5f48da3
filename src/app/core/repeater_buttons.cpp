/*
 * Keeps held bindings with their last send time and hands out at most one due binding per
 * sendMessages call, resuming where the previous call stopped.
 */
#include "app/core/repeater_buttons.h"

#include <chrono>
#include <iterator>

namespace dj {

namespace {

qint64 steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

RepeaterButtons::RepeaterButtons(QObject* parent)
    : QObject(parent), m_clock(&steadyMilliseconds)
{
}

void RepeaterButtons::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(&steadyMilliseconds);
}

void RepeaterButtons::advanceCursor()
{
    ++m_cursor;
    if (m_cursor >= m_entries.size())
        m_cursor = 0;
}

void RepeaterButtons::addAction(const ConsoleAction& binding)
{
    m_entries.insert(binding.control_name(), ActionTime{binding, now()});
}

ConsoleAction* RepeaterButtons::sendMessages()
{
    // Entries may have been removed since the last call.
    if (m_cursor >= m_entries.size())
        m_cursor = 0;
    const qint64 current = now();
    auto it = std::next(m_entries.begin(), m_cursor);
    // Scans from the cursor to the end only, without wrapping; earlier entries get their turn once
    // the cursor has wrapped to 0.
    for (; it != m_entries.end(); ++it) {
        advanceCursor();
        const qint64 interval = it->action.value.extra.toInt();
        // Strictly later: with extra "250" and the last send at 1000, the binding is due at 1251,
        // not at 1250.
        if (it->last_sent_ms + interval < current) {
            it->last_sent_ms = current;
            return &it->action;
        }
    }
    return nullptr;
}

} // namespace dj

#include "moc_repeater_buttons.cpp"
