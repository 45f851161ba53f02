/*
 * Carries WorkerCommand values from sending ends to one receiver through a state block they share.
 * Live senders count themselves in it under the mutex, and the receiver marks its own end there,
 * so each side can tell when the other is gone.
 */
#include "main/commands.h"

namespace ostrel {

CommandSender::CommandSender(std::shared_ptr<detail::CommandQueueState> state) : state_(std::move(state)) {
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
}

CommandSender::CommandSender(const CommandSender& other) : CommandSender(other.state_) {}

CommandSender& CommandSender::operator=(const CommandSender& other) {
    if (this != &other) {
        // The copy counts itself before the move releases the old state, so reassigning within one
        // queue cannot drop the count to zero midway.
        CommandSender copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The count moves along with the pointer; the source is left null, which turns its release() into
// a no-op.
CommandSender::CommandSender(CommandSender&& other) noexcept : state_(std::move(other.state_)) {}

CommandSender& CommandSender::operator=(CommandSender&& other) noexcept {
    if (this != &other) {
        release();
        state_ = std::move(other.state_);
    }
    return *this;
}

CommandSender::~CommandSender() { release(); }

void CommandSender::release() {
    if (!state_) return;
    {
        std::lock_guard lock(state_->mutex);
        --state_->senders;
    }
    // A waiting receiver must wake to see that senders may have reached 0.
    state_->ready.notify_all();
    state_.reset();
}

bool CommandSender::send(WorkerCommand command) const {
    if (!state_) return false;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->receiver_alive) return false;
        state_->commands.push_back(std::move(command));
    }
    state_->ready.notify_one();
    return true;
}

CommandReceiver::CommandReceiver(std::shared_ptr<detail::CommandQueueState> state) : state_(std::move(state)) {}

CommandReceiver::~CommandReceiver() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->receiver_alive = false;
    state_->commands.clear();
}

CommandReceiver::Received CommandReceiver::receive(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    const bool woke = state_->ready.wait_for(
        lock, timeout, [this] { return !state_->commands.empty() || state_->senders == 0; });
    // Queued commands go before disconnection: with one left and senders at 0, this call returns
    // it and the next reports Disconnected.
    if (!state_->commands.empty()) {
        WorkerCommand command = std::move(state_->commands.front());
        state_->commands.pop_front();
        return {Outcome::Command, std::move(command)};
    }
    if (woke) return {Outcome::Disconnected, std::nullopt};
    return {Outcome::Timeout, std::nullopt};
}

CommandQueue make_command_queue() {
    auto state = std::make_shared<detail::CommandQueueState>();
    return CommandQueue{CommandSender(state), CommandReceiver(state)};
}

}  // namespace ostrel
