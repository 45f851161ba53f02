#pragma once
// The one way our code stops the process on a broken invariant.

namespace ostrel {

// Writes "fatal error: " and the reason to the standard error stream, then aborts. The abort
// goes through the crash path where one is installed: the tunnel comes down before the end.
[[noreturn]] void fatal_error(const char* reason);

}  // namespace ostrel
