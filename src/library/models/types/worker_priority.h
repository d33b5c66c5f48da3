#pragma once
// The library's background workers run behind the rest of the program.

namespace dj::dbase {

// QThread::LowPriority has no effect on a normal Linux thread: raises the
// calling thread's own nice value to 10 instead.
void lowerOwnPriority();

} // namespace dj::dbase
