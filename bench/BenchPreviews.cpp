/*
 * Gives the benchmarks the session's preview figures: whether the previews are idle, their memory
 * and their decode count.
 */
#include "bench/BenchPreviews.h"

#include "draw/Session.h"

namespace bench {

bool previewsIdle(pd::Session& session)
{
    return session.previews.isIdle();
}

qint64 previewMemory(pd::Session& session)
{
    return session.previews.memoryBytes();
}

int previewDecodes(pd::Session& session)
{
    return session.previews.decodeCount();
}

} // namespace bench
