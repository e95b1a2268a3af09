#pragma once

namespace pd {

// Ends the process at once with that exit code: no destructor, exit handler or library
// clean-up of this process runs, whatever its other threads are doing. Every file the program
// writes is closed after each operation, so nothing is lost.
[[noreturn]] void endProcessNow(int code);

} // namespace pd
