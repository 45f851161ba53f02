#pragma once
// Helpers of the worker tests. Commands and tunnel configurations are move-only (they carry
// secrets), so lists of them cannot come from initializer lists and copies are made on purpose.

#include <string>
#include <utility>
#include <vector>

#include "main/commands.h"
#include "main/events.h"
#include "main/worker.h"
#include "tunnel/tunnel.h"

namespace ostrel::test {

template <class... Commands>
std::vector<WorkerCommand> commands(Commands... each) {
    std::vector<WorkerCommand> list;
    (list.push_back(WorkerCommand{std::move(each)}), ...);
    return list;
}

inline TunnelConfig copy_of(const TunnelConfig& c) {
    return TunnelConfig{c.private_key.clone(), c.addresses, c.dns, c.peer_public_key, c.endpoint};
}

inline std::string event_name(const WorkerEvent& e) {
    static const char* names[] = {"SessionReady", "ExitList", "EntryRelay", "ExitChosen",
                                  "AccountStatus", "SignedOut", "ErrorText"};
    return names[e.value.index()];
}

// The worker's loop driven by hand on the test's thread, with what it hands out recorded in order.
struct WorkerDriver {
    std::vector<WorkerEvent> events;       // posted to the window
    std::vector<TunnelConfig> tunnels;     // handed to the tunnel
    Status<> tunnel_result = ok_status();  // what each tunnel bring-up answers
    std::vector<std::string> steps;        // "tunnel up" and each event's name, as they came

    // Queues the commands, disconnects the queue and runs the real loop until it has handled
    // them all. `services` keeps everything but the tunnel bring-up and the posts, recorded here.
    void run_loop(std::vector<WorkerCommand> commands, const std::string& base_url, WorkerServices services) {
        auto queue = make_command_queue();
        for (auto& c : commands) queue.sender.send(std::move(c));
        { CommandSender gone = std::move(queue.sender); }
        services.tunnel_up = [this](const TunnelConfig& c) {
            tunnels.push_back(copy_of(c));
            steps.push_back("tunnel up");
            return tunnel_result;
        };
        services.post = [this](WorkerEvent e) {
            steps.push_back(event_name(e));
            events.push_back(std::move(e));
        };
        run_worker(queue.receiver, base_url, services);
    }
};

}  // namespace ostrel::test
