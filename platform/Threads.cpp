#include "platform/Threads.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace pd {

void runThisThreadWhenIdle()
{
#ifdef Q_OS_WIN
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_IDLE);
#else
    sched_param param{};
    // The idle scheduling class: when the user-interface thread wakes, a worker gives up its
    // core at once. Where it is refused, the lowest priority.
    if (::sched_setscheduler(0, SCHED_IDLE, &param) != 0)
        ::setpriority(PRIO_PROCESS, id_t(::gettid()), 19);
#endif
}

} // namespace pd
