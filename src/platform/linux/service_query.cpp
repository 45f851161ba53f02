#include "platform/service_query.h"

namespace ostrel {

// No service manager of the Windows kind here: every service is missing.
Result<ServiceState> query_service_state(const std::string&) { return ServiceState::Missing; }

}  // namespace ostrel
