#include "library/db/track/played_mark.h"

#include <atomic>

namespace dj::dbase {

namespace {

std::atomic<int> g_count{0};
std::atomic<quint64> g_changes{0};

}  // namespace

PlayedMark::~PlayedMark() { set(false); }

void PlayedMark::set(bool played)
{
    if (m_set == played)
        return;
    m_set = played;
    // The mark is written before the change is numbered: a reader that sees
    // the new number sees the new mark.
    g_count.fetch_add(played ? 1 : -1);
    g_changes.fetch_add(1);
}

int PlayedMark::count() { return g_count.load(); }

quint64 PlayedMark::changes() { return g_changes.load(); }

}  // namespace dj::dbase
