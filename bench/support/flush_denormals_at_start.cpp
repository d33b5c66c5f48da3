// Every benchmark's main thread flushes subnormal values, as the program's
// signal-processing threads do (linked into each benchmark executable).
// ORVANE_BENCH_KEEP_SUBNORMALS=1 leaves them as they are, to measure what
// the flush saves.
#include "rt/flush_denormals.h"

#include <cstdlib>

namespace {

const bool kFlushed = [] {
    const char* keep = std::getenv("ORVANE_BENCH_KEEP_SUBNORMALS");
    if (keep != nullptr && keep[0] == '1')
        return false;
    rt::flushDenormals();
    return true;
}();

}  // namespace
