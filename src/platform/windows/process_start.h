#pragma once
// Starting a process with CreateProcessW: the command line quoted by the rules that
// CommandLineToArgvW reverses, and inherited handles limited to the child's own.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/windows/handle.h"

namespace ostrel::win {

// One argument quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring quote_argument(std::wstring_view arg);

// The program path in quotes (it holds no quote) and the quoted arguments.
std::wstring command_line(std::wstring_view program, const std::vector<std::string>& args);

struct StdHandles {
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE error = nullptr;
};

struct StartRequest {
    std::wstring application;  // full path; never looked up through the search path
    std::wstring command_line;
    std::optional<StdHandles> std_handles;  // none: the child inherits no handle at all
    const std::wstring* environment = nullptr;  // a double-null-ended block; null: inherited
    DWORD flags = 0;
    // When set, the process is placed in this job before it runs its first instruction, so
    // that it and every process it starts can be ended together.
    HANDLE job = nullptr;
};

// Starts the process; the error is the system's text. The handles of the request must be
// inheritable.
Result<Handle> start_process(const StartRequest& request);

}  // namespace ostrel::win
