/*
 * Connects the service path to the real machine: the command runner, the service manager query and
 * a sleep are bundled into a ServiceSystem, and each public operation passes a fresh bundle to the
 * function that holds the logic. The lambdas capture nothing, so calls share no state here.
 */
#include <thread>

#include "platform/process_runner.h"
#include "platform/service_query.h"
#include "tunnel/service_config.h"
#include "tunnel/service_path.h"

// The service path on the platform's own runner, service manager and clock.
namespace ostrel {

ServiceSystem platform_service_system() {
    return {[](const std::string& program, const std::vector<std::string>& args) { return run_command(program, args); },
            [] {
                const auto state = query_service_state(std::string(SERVICE_NAME));
                // A service still starting counts as running, since installation returns before it
                // is up. A failed query or another state, such as stopping, counts as not running,
                // which ends the polling in service_down_using.
                return state && (*state == ServiceState::StartPending || *state == ServiceState::Running);
            },
            [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }};
}

Status<> service_up(const TunnelConfig& config) { return service_up_using(platform_service_system(), config); }
Status<> service_down() { return service_down_using(platform_service_system()); }
bool service_running() { return platform_service_system().running(); }
TunnelStats service_stats() { return service_stats_using(platform_service_system()); }

}  // namespace ostrel
