#include "main/worker.h"

#include "main/events.h"

// Interim worker: the command loop with its refresh wait; the service calls come later.
namespace ostrel {

void worker_thread_body(CommandReceiver receiver, std::string, WeakWindow window) {
    for (;;) {
        auto received = receiver.receive(REFRESH_INTERVAL);
        if (received.outcome == CommandReceiver::Outcome::Disconnected) return;
        if (received.outcome != CommandReceiver::Outcome::Command) continue;
        if (std::holds_alternative<WorkerCommand::Refresh>(received.command->value)) continue;
        if (std::holds_alternative<WorkerCommand::SignOut>(received.command->value)) {
            post_worker_event(WorkerEvent{WorkerEvent::SignedOut{}}, window);
            continue;
        }
        post_worker_event(WorkerEvent{WorkerEvent::ErrorText{"Service unreachable: the service client is not available in this build"}}, window);
    }
}

}  // namespace ostrel
