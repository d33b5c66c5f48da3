// The browser tree's folder lister runs idle until it is stopped.
#include "library/models/listing/dir_thread.h"

#include <gtest/gtest.h>

namespace {

TEST(DirThread, RunsIdleUntilStoppedAndStopsWithoutEverRunning)
{
    dj::dbase::DirThread started;
    started.start(QThread::LowPriority);
    EXPECT_FALSE(started.wait(QDeadlineTimer(50)));  // idle, not ended
    started.stop();
    EXPECT_TRUE(started.isFinished());
    EXPECT_TRUE(started.stopRequested());
    started.stop();  // a second stop returns at once

    dj::dbase::DirThread neverStarted;
    neverStarted.stop();
    EXPECT_FALSE(neverStarted.isRunning());
}

} // namespace
