#pragma once
// The socket headers of this system, for the code that Linux and Windows share.

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
