// A descriptor has one owner, which closes it exactly once.
#include "platform/linux/fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <type_traits>
#include <utility>

namespace ostrel {
namespace {

static_assert(!std::is_copy_constructible_v<Fd> && !std::is_copy_assignable_v<Fd>);
static_assert(std::is_nothrow_move_constructible_v<Fd> && std::is_nothrow_move_assignable_v<Fd>);

// A pipe whose write end is owned by the test: the read end sees its end once every copy of
// the write end is closed.
struct Pipe {
    Fd read;
    Fd write;
    Pipe() {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
        read.reset(fds[0]);
        write.reset(fds[1]);
    }
    // Whether the write end is closed: a read then finds the end instead of nothing yet.
    bool writer_closed() const {
        char byte = 0;
        return ::read(read.get(), &byte, 1) == 0;
    }
};

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(Fd, ClosesWhatItOwnsWhenItGoesOrTakesAnother) {
    Pipe gone;
    { const Fd owner(gone.write.release()); }
    EXPECT_TRUE(gone.writer_closed()) << "closed with its owner";

    Pipe replaced;
    Pipe next;
    Fd owner(replaced.write.release());
    owner.reset(next.write.release());
    EXPECT_TRUE(replaced.writer_closed()) << "reset closes the one held before";
    EXPECT_FALSE(next.writer_closed());

    owner = Fd();
    EXPECT_TRUE(next.writer_closed()) << "assignment closes the one held before";
    EXPECT_FALSE(owner.valid());
}

TEST(Fd, MovingHandsTheDescriptorOverAndReleasingKeepsItOpen) {
    Pipe pipe;
    const int fd = pipe.write.get();
    Fd first(std::move(pipe.write));
    EXPECT_FALSE(pipe.write.valid());
    Fd second;
    second = std::move(first);
    EXPECT_FALSE(first.valid());
    auto& same = second;
    second = std::move(same);  // a self-move keeps the descriptor
    EXPECT_EQ(second.get(), fd);
    EXPECT_FALSE(pipe.writer_closed());

    const int released = second.release();
    EXPECT_EQ(released, fd);
    EXPECT_FALSE(second.valid());
    EXPECT_TRUE(is_open(released)) << "released, not closed";
    ::close(released);
    EXPECT_TRUE(pipe.writer_closed());
}

TEST(Fd, ClosingNowReportsTheOutcome) {
    Pipe pipe;
    EXPECT_TRUE(pipe.write.close());
    EXPECT_FALSE(pipe.write.valid());
    EXPECT_TRUE(pipe.writer_closed());
    EXPECT_TRUE(pipe.write.close()) << "nothing held, nothing to fail";

    // A number that names no open descriptor: close fails, and the owner lets go of it.
    Fd stale(pipe.read.get());
    ASSERT_TRUE(pipe.read.close());
    EXPECT_FALSE(stale.close());
    EXPECT_FALSE(stale.valid());
}

}  // namespace
}  // namespace ostrel
