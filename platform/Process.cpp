#include "platform/Process.h"

#include <QtGlobal>

#include <cstdlib>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace pd {

void endProcessNow(int code)
{
#ifdef Q_OS_WIN
    // _exit calls ExitProcess, which ends the other threads wherever they stand and then runs
    // every DLL's detach code on this thread; a lock that an ended thread held is never
    // released. Seen in one exit of four under wine: Qt's watcher of the threads it did not
    // start (the preview workers) ended while it held its mutex, and libstdc++'s detach, whose
    // exit handlers call into Qt, waited on that mutex for ever, the window frozen on the
    // screen. TerminateProcess runs no code of the process.
    ::TerminateProcess(::GetCurrentProcess(), UINT(code));
#endif
    // On Linux _exit ends every thread in the kernel and runs nothing.
    std::_Exit(code);
}

} // namespace pd
