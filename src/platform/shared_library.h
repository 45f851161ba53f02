#pragma once
// A shared library opened while the program runs, and the addresses of its functions. What is
// opened stays loaded for the life of the process. Built on Linux: the Windows executable links
// its libraries in.

#include "common/result.h"

namespace ostrel {

// Opens a library by its file name through the system's own library search (on Linux the
// soname, as the loader looks a linked library up); the error is the system's text.
Result<void*> open_shared_library(const char* file_name);

// The address of a function that the opened library exports, or an error naming it.
Result<void*> shared_library_function(void* library, const char* name);

}  // namespace ostrel
