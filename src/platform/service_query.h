#pragma once
// The Service Control Manager: the state of an installed Windows service.

#include <string>

#include "common/result.h"

namespace ostrel {

enum class ServiceState { Missing, Stopped, StartPending, StopPending, Running, Other };

// Linux has no service manager of this kind: every service is Missing there.
Result<ServiceState> query_service_state(const std::string& service_name);

}  // namespace ostrel
