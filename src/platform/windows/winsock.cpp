#include "platform/windows/winsock.h"

#include <winsock2.h>

#include <mutex>

#include "platform/os_error.h"

namespace ostrel::win {

Status<> winsock_ready() {
    static std::once_flag once;
    static int code = 0;
    std::call_once(once, [] {
        WSADATA data{};
        code = WSAStartup(MAKEWORD(2, 2), &data);  // kept started for the life of the process
    });
    if (code != 0) return fail(os_error_text(code));
    return ok_status();
}

}  // namespace ostrel::win
