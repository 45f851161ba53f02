#pragma once
// Windows sockets are started once per process before the first socket or name lookup.

#include "common/result.h"

namespace ostrel::win {

// Starts Winsock 2.2 on first use; fails with the system's error text.
Status<> winsock_ready();

}  // namespace ostrel::win
