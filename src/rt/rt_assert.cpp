/*
 * Reports a failed RT_ASSERT on stderr as file:line with the condition's text, then aborts.
 */
#include "rt/rt_assert.h"

#include <cstdio>
#include <cstdlib>

namespace rt {

void assertionFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, condition);
    std::abort();
}

}  // namespace rt
