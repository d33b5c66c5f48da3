// Every benchmark's main thread flushes subnormal values, as the program's
// signal-processing threads do (linked into each benchmark executable).
#include "rt/flush_denormals.h"

namespace {

const bool kFlushed = (rt::flushDenormals(), true);

}  // namespace
