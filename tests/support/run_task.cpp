/*
 * Turns a wait that misses its limit into a TaskTimeout, re-reading the caller's flag on each
 * poll.
 */
#include "support/run_task.h"

#include <QString>

namespace pos::test::detail {

void spinUntil(const bool &done, std::chrono::milliseconds limit)
{
    if (!waitUntil([&] { return done; }, limit))
        throw TaskTimeout("the task did not finish within " + std::to_string(limit.count()) + " ms");
}

} // namespace pos::test::detail
