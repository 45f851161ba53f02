/*
 * Checks the queue that carries commands from any number of senders to one receiver, which gets a
 * command, a timeout or a disconnection from each call. The lifetime of the two ends is itself a
 * signal: when the last sender is gone the receiver first gets what is still queued and then
 * learns of the disconnection, and once the receiver is gone sending returns false. Some tests use
 * a second thread to show that a waiting receiver is woken.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "main/commands.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using Outcome = CommandReceiver::Outcome;

TEST(CommandQueue, CommandsComeOutInTheOrderSent) {
    auto q = make_command_queue();
    CommandSender second = q.sender;
    EXPECT_TRUE(q.sender.send({WorkerCommand::SignIn{"1234567890123456"}}));
    // The value needs more than 32 bits, so an id cut short on the way would not compare equal.
    EXPECT_TRUE(second.send({WorkerCommand::ChooseExit{std::int64_t{1} << 40}}));
    EXPECT_TRUE(q.sender.send({WorkerCommand::SignOut{}}));

    auto a = q.receiver.receive(0ms);
    auto b = q.receiver.receive(0ms);
    auto c = q.receiver.receive(0ms);
    ASSERT_EQ(a.outcome, Outcome::Command);
    EXPECT_EQ(*a.command, (WorkerCommand{WorkerCommand::SignIn{"1234567890123456"}}));
    EXPECT_EQ(*b.command, (WorkerCommand{WorkerCommand::ChooseExit{std::int64_t{1} << 40}}));
    EXPECT_EQ(*c.command, (WorkerCommand{WorkerCommand::SignOut{}}));
}

TEST(CommandQueue, ReceiveTimesOutWhileSendersLive) {
    auto q = make_command_queue();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(q.receiver.receive(30ms).outcome, Outcome::Timeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(CommandQueue, WakesForACommandSentFromAnotherThread) {
    auto q = make_command_queue();
    // The thread sends through its own copy. q.sender stays alive, so the queue cannot disconnect
    // before the command arrives.
    std::thread t([s = q.sender] {
        std::this_thread::sleep_for(20ms);
        s.send({WorkerCommand::Refresh{}});
    });
    auto r = q.receiver.receive(10s);
    t.join();
    EXPECT_EQ(r.outcome, Outcome::Command);
}

// Disconnection only once every sender is gone and the queue is empty.
TEST(CommandQueue, DisconnectsOnlyWhenNoSenderIsLeftAndNothingIsQueued) {
    auto q = make_command_queue();
    {
        CommandSender extra = q.sender;
        // The moved-from sender must no longer count, or the disconnection expected at the end
        // would never come.
        CommandSender moved = std::move(q.sender);
        moved.send({WorkerCommand::Refresh{}});
        EXPECT_EQ(q.receiver.receive(0ms).outcome, Outcome::Command);
        // The queue is empty but two senders still live, so this is a timeout and not a
        // disconnection.
        EXPECT_EQ(q.receiver.receive(0ms).outcome, Outcome::Timeout);
        extra.send({WorkerCommand::SignOut{}});
    }
    EXPECT_EQ(q.receiver.receive(0ms).outcome, Outcome::Command);  // still queued after the last sender went
    EXPECT_EQ(q.receiver.receive(5s).outcome, Outcome::Disconnected);
}

TEST(CommandQueue, DisconnectionWakesAWaitingReceiver) {
    auto q = make_command_queue();
    // The thread takes over the only sender, and the lambda is mutable so that it can move it on.
    // When that sender is destroyed at the end of the lambda, the receiver should already be
    // waiting.
    std::thread t([s = std::move(q.sender)]() mutable {
        std::this_thread::sleep_for(20ms);
        CommandSender gone = std::move(s);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(q.receiver.receive(10s).outcome, Outcome::Disconnected);
    // Well below the limit of ten seconds, which shows that the receiver was woken and did not
    // wait until its time ran out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    t.join();
}

TEST(CommandQueue, SendFailsOnceTheReceiverIsGone) {
    auto q = make_command_queue();
    CommandSender s = q.sender;
    { CommandReceiver gone = std::move(q.receiver); }
    // The block above took the receiver over and destroyed it, while this sender is still alive.
    EXPECT_FALSE(s.send({WorkerCommand::Refresh{}}));
}

}  // namespace
}  // namespace ostrel
