#pragma once
// The requests of the UI thread to the worker, and the queue that carries them.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "common/secret.h"

namespace ostrel {

struct WorkerCommand {
    struct SignIn {
        Secret account_digits;
        bool operator==(const SignIn&) const = default;
    };
    struct Refresh {
        bool operator==(const Refresh&) const = default;
    };
    struct ChooseExit {
        std::int64_t exit_id = -1;
        bool operator==(const ChooseExit&) const = default;
    };
    struct SignOut {
        bool operator==(const SignOut&) const = default;
    };
    std::variant<SignIn, Refresh, ChooseExit, SignOut> value;
    bool operator==(const WorkerCommand&) const = default;
};

namespace detail {
struct CommandQueueState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<WorkerCommand> commands;
    int senders = 0;
    bool receiver_alive = true;
};
}  // namespace detail

// A sending end. Copies are further sending ends; the queue disconnects once the last is gone.
class CommandSender {
public:
    explicit CommandSender(std::shared_ptr<detail::CommandQueueState> state);
    CommandSender(const CommandSender& other);
    CommandSender& operator=(const CommandSender& other);
    CommandSender(CommandSender&& other) noexcept;
    CommandSender& operator=(CommandSender&& other) noexcept;
    ~CommandSender();

    // Never blocks; fails only when the receiving end is gone, and the command is then dropped.
    bool send(WorkerCommand command) const;

private:
    void release();
    std::shared_ptr<detail::CommandQueueState> state_;
};

// The one receiving end.
class CommandReceiver {
public:
    enum class Outcome { Command, Timeout, Disconnected };
    struct Received {
        Outcome outcome;
        std::optional<WorkerCommand> command;
    };

    explicit CommandReceiver(std::shared_ptr<detail::CommandQueueState> state);
    CommandReceiver(CommandReceiver&&) noexcept = default;
    CommandReceiver& operator=(CommandReceiver&&) noexcept = default;
    CommandReceiver(const CommandReceiver&) = delete;
    CommandReceiver& operator=(const CommandReceiver&) = delete;
    ~CommandReceiver();

    // Waits at most the time-out; disconnection only once every sender is gone and nothing is queued.
    Received receive(std::chrono::milliseconds timeout);

private:
    std::shared_ptr<detail::CommandQueueState> state_;
};

struct CommandQueue {
    CommandSender sender;
    CommandReceiver receiver;
};

CommandQueue make_command_queue();

}  // namespace ostrel
