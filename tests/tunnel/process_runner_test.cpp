#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/process_runner.h"

namespace ostrel {
namespace {

TEST(ProcessRunner, CapturesBothLargeOutputsAndTheExitCode) {
    // Both outputs far beyond a pipe's capacity: read one after the other, this would hang.
    const auto ran = run_command("sh", {"-c", "head -c 300000 /dev/zero | tr '\\0' a; "
                                              "head -c 300000 /dev/zero | tr '\\0' b >&2; "
                                              "head -c 300000 /dev/zero | tr '\\0' a; exit 3"});
    ASSERT_TRUE(ran.ok()) << ran.error();
    EXPECT_EQ(ran->exit_code, 3);
    EXPECT_EQ(ran->out, std::string(600000, 'a'));
    EXPECT_EQ(ran->err, std::string(300000, 'b'));
}

TEST(ProcessRunner, InputIsClosedAndOutputIsValidUtf8) {
    const auto cat = run_command("cat", {});
    ASSERT_TRUE(cat.ok());
    EXPECT_TRUE(cat->succeeded());
    EXPECT_EQ(cat->out, "");

    const auto bytes = run_command("printf", {"a\\377b\\342\\202\\254"});
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(bytes->out, "a\xEF\xBF\xBD" "b\xE2\x82\xAC");
}

TEST(ProcessRunner, ArgumentsReachTheProgramUnchanged) {
    const auto ran = run_command("printf", {"%s|", "a b", "$(x)", "\"q\"", ";"});
    ASSERT_TRUE(ran.ok());
    EXPECT_EQ(ran->out, "a b|$(x)|\"q\"|;|");
}

TEST(ProcessRunner, MissingProgramFailsWithTheSystemText) {
    const auto ran = run_command("/nonexistent/ostrel-no-such-program", {});
    ASSERT_FALSE(ran.ok());
    EXPECT_EQ(ran.error(), "No such file or directory (os error 2)");
}

TEST(ProcessRunner, WindowsCommandShapes) {
    const auto session = run_command("net", {"session"});
    ASSERT_TRUE(session.ok());
    EXPECT_EQ(session->succeeded(), ::geteuid() == 0);

    const auto unknown = run_command("netsh", {"advfirewall", "reset"});
    ASSERT_TRUE(unknown.ok());
    EXPECT_EQ(unknown->exit_code, 1);
    EXPECT_NE(unknown->err.find("not supported"), std::string::npos);

    // An interface index that does not exist: nothing is run.
    const auto no_interface = run_command(
        "netsh", {"interface", "ipv4", "add", "route", "prefix=0.0.0.0/1", "interface=999999", "metric=1",
                  "store=active"});
    ASSERT_TRUE(no_interface.ok());
    EXPECT_EQ(no_interface->exit_code, 1);
    EXPECT_EQ(no_interface->err, "Element not found.\r\n");
}

}  // namespace
}  // namespace ostrel
