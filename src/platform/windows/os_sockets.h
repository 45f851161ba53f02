#pragma once
// The socket headers of this system, for the code that Linux and Windows share.

#include <winsock2.h>
#include <ws2tcpip.h>
