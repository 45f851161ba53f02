// The state of a Windows service, from the service control manager.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/path_text.h"
#include "platform/os_error.h"
#include "platform/service_query.h"
#include "windows/child.h"

namespace ostrel {
namespace {

using test::child_program;

TEST(ServiceQuery, AMissingServiceIsMissing) {
    auto state = query_service_state("WireGuardTunnel$ostrel-test-missing");
    // A service that does not exist is a successful answer with its own state, not an error.
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ(*state, ServiceState::Missing);
}

TEST(ServiceQuery, ReadsTheStateOfAnInstalledService) {
    // The right to create services normally needs an elevated process; without it the test stops
    // at the next line.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE | SC_MANAGER_CONNECT);
    ASSERT_NE(manager, nullptr) << last_os_error_text();
    // The quotes keep a path with spaces in one piece; "service" is passed to the child as its
    // argument.
    const std::wstring binary = L"\"" + path_from_utf8(child_program()).wstring() + L"\" service";
    // Registered for start on demand and not started here, which is why the expected state is
    // Stopped.
    SC_HANDLE service = CreateServiceW(manager, L"OstrelTestService", L"OstrelVPN test service", SERVICE_ALL_ACCESS,
                                       SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                       binary.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(service, nullptr) << last_os_error_text();
    auto state = query_service_state("OstrelTestService");
    // Cleanup comes before the checks on `state`: a failing ASSERT returns at once and would leave
    // the service installed. The deletion takes effect once the open handles are closed.
    DeleteService(service);
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ(*state, ServiceState::Stopped);
}

}  // namespace
}  // namespace ostrel
