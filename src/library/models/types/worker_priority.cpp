/*
 * Lowers only the calling thread, not the whole process, by passing its Linux thread id to
 * setpriority.
 */
#include "library/models/types/worker_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dj::dbase {

void lowerOwnPriority()
{
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, tid, 10);
}

} // namespace dj::dbase
