/*
 * Asks the service manager for the current state of one service. It opens the manager and then the
 * service with only the rights a query needs, and maps the numeric state to the program's own
 * values. A service that is not installed is an ordinary answer, not an error.
 */
#include "platform/service_query.h"

#include <windows.h>

#include "platform/os_error.h"
#include "platform/windows/win_text.h"

namespace ostrel {
namespace {

class ServiceHandle {
public:
    explicit ServiceHandle(SC_HANDLE h) : h_(h) {}
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    // Service handles need CloseServiceHandle, not CloseHandle.
    ~ServiceHandle() {
        if (h_ != nullptr) CloseServiceHandle(h_);
    }
    SC_HANDLE get() const { return h_; }

private:
    SC_HANDLE h_;
};

ServiceState state_of(DWORD current) {
    switch (current) {
        case SERVICE_STOPPED: return ServiceState::Stopped;
        case SERVICE_START_PENDING: return ServiceState::StartPending;
        case SERVICE_STOP_PENDING: return ServiceState::StopPending;
        case SERVICE_RUNNING: return ServiceState::Running;
        // Paused services and those pausing or continuing end up here.
        default: return ServiceState::Other;
    }
}

}  // namespace

Result<ServiceState> query_service_state(const std::string& service_name) {
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (manager.get() == nullptr) return fail("opening the service manager: " + last_os_error_text());
    ServiceHandle service(OpenServiceW(manager.get(), win::to_wide(service_name).c_str(), SERVICE_QUERY_STATUS));
    if (service.get() == nullptr) {
        // The code is saved at once because it is used twice and later calls may overwrite it.
        const DWORD code = GetLastError();
        if (code == ERROR_SERVICE_DOES_NOT_EXIST) return ServiceState::Missing;
        return fail("opening the service " + service_name + ": " + os_error_text(static_cast<int>(code)));
    }
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service.get(), &status)) {
        return fail("querying the service " + service_name + ": " + last_os_error_text());
    }
    return state_of(status.dwCurrentState);
}

}  // namespace ostrel
