/*
 * Runs the platform layer against the real system: child processes, pipes, windows, services,
 * files and sockets. The process tests start the child program beside this executable, whose first
 * argument picks its behaviour, and judge it by its output and exit code. Environment variables,
 * the current folder, the standard output handle and the processor affinity belong to the whole
 * process, so a test that changes one restores or clears it before the next test runs. Setup steps
 * use ASSERT, because the lines after them dereference the result.
 */
#include <winsock2.h>
#include <windows.h>
// winsock2.h before windows.h

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/path_text.h"
#include "platform/data_protection.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/instance_quit.h"
#include "platform/windows/instance_window.h"
#include "platform/ip_address.h"
#include "platform/os_error.h"
#include "platform/process_runner.h"
#include "platform/own_file.h"
#include "platform/processors.h"
#include "platform/private_file.h"
#include "platform/protected_file.h"
#include "platform/route_table.h"
#include "platform/quit_signals.h"
#include "platform/random_bytes.h"
#include "platform/self_process.h"
#include "platform/service_query.h"
#include "platform/tun_device.h"
#include "platform/udp_socket.h"
#include "platform/windows/console_events.h"
#include "windows/child.h"

namespace ostrel {
namespace {

using test::child_program;

// Deletes what an earlier run left under this name, so each test needs a name of its own. Nothing
// removes the folder afterwards. These filesystem overloads throw, so a leftover that cannot be
// deleted fails the test.
std::filesystem::path fresh_temp_dir(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// ---- crash handlers ----

// Each way the process can die of a fault takes the crash path (the tunnel-down ran), then ends
// as Windows would have ended it: with the exception's code, or abort()'s status 3. (Wine's own
// dispatcher hangs on a stack overflow, with or without a filter: that way is checked on Windows.)
TEST(CrashHandlers, EveryFatalEndBringsTheTunnelDownAndKeepsItsCode) {
    const struct {
        const char* way;
        unsigned code;
    } cases[] = {
        {"access-violation", 0xC0000005u}, {"illegal-instruction", 0xC000001Du}, {"divide-by-zero", 0xC0000094u},
        {"exception", 0xE0001234u},        {"abort", 3u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        auto run = run_command(child_program(), {"crash", c.way});
        ASSERT_TRUE(run) << run.error();
        EXPECT_EQ(run->out, "tunnel down\n");
        // The codes above 0x7FFFFFFF do not fit a signed int: 0xC0000005 becomes -1073741819, and
        // the runner reports exit codes in that signed form.
        EXPECT_EQ(run->exit_code, static_cast<int>(c.code));
    }
}

// The failing thread waits for the tunnel-down only within its bound, and a crash inside the
// crash path ends the process at once with that crash's code.
TEST(CrashHandlers, TheCrashPathIsBoundedAndRunsOnce) {
    // Both ways begin with a write through null, so both must end with the access violation's
    // code. They differ in the tunnel-down: one sleeps for ever, the other faults itself.
    for (const char* way : {"hang-in-crash-path", "crash-in-crash-path"}) {
        SCOPED_TRACE(way);
        const auto begin = std::chrono::steady_clock::now();
        auto run = run_command(child_program(), {"crash", way});
        const auto took = std::chrono::steady_clock::now() - begin;
        ASSERT_TRUE(run) << run.error();
        // Neither of these tunnel-downs prints, so any text would mean that the usual one had run.
        EXPECT_EQ(run->out, "");
        EXPECT_EQ(run->exit_code, static_cast<int>(0xC0000005u));
        // The hanging way sets a bound of 300 ms, and the crashing way keeps the child's usual
        // 5000 ms. Ending within 4 s therefore shows that the first bound was obeyed and that the
        // second was not waited out.
        EXPECT_LT(took, std::chrono::seconds(4));
    }
}

// ---- process runner ----

TEST(RunCommand, PassesEveryArgumentThroughTheWindowsQuotingRules) {
    // Arguments that careless quoting breaks: an empty one vanishes without quotes, and a
    // backslash before the closing quote would escape it. "C:\Program Files\WireGuard\" has both a
    // space and a final backslash, so that backslash has to be doubled inside the quotes.
    const std::vector<std::string> args = {
        "plain", "two words", "", "quote\"inside", "trailing\\", "back\\\\slash\\\"quote", "tab\there",
        "C:\\Program Files\\WireGuard\\", "\\\\server\\share", "ünïcödé ✓", "\"\"",
    };
    std::vector<std::string> argv = {"echo-args"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto run = run_command(child_program(), argv);
    ASSERT_TRUE(run) << run.error();
    std::string expected;
    // One line for each argument: the empty one becomes an empty line, and an argument that was
    // split or joined shifts all lines after it.
    for (const auto& a : args) expected += a + "\n";
    EXPECT_EQ(run->out, expected);
    EXPECT_EQ(run->exit_code, 0);
}

TEST(RunCommand, CapturesBothOutputsAndTheExitCode) {
    // The texts must come back byte for byte, CR LF included. In the last row the child reads
    // 4294967295 into a 32-bit unsigned long and casts it to int, which gives -1.
    const struct {
        const char* out;
        const char* err;
        const char* code;
        int exit_code;
    } cases[] = {
        {"to output", "to error", "0", 0},
        {"", "Error: access denied\r\n", "1", 1},
        {"line\r\n", "", "3", 3},
        {"", "", "4294967295", -1},
    };
    for (const auto& c : cases) {
        auto run = run_command(child_program(), {"streams", c.out, c.err, c.code});
        ASSERT_TRUE(run) << run.error();
        EXPECT_EQ(run->out, c.out);
        EXPECT_EQ(run->err, c.err);
        EXPECT_EQ(run->exit_code, c.exit_code);
        // The first row writes to the error output and still counts as a success: the exit code
        // alone decides.
        EXPECT_EQ(run->succeeded(), c.exit_code == 0);
    }
}

TEST(RunCommand, DrainsBothOutputsAtOnce) {
    // Far more than a pipe buffer on each output: reading one after the other would hang.
    constexpr std::size_t BYTES = 1 << 20;
    // The child writes in chunks of 4096 bytes, and 1 << 20 is exactly 256 of them. With a size
    // that is no multiple of 4096 it would write past the number asked for, and the two
    // comparisons below would fail.
    auto run = run_command(child_program(), {"big", std::to_string(BYTES)});
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(run->out.size(), BYTES);
    EXPECT_EQ(run->err.size(), BYTES);
}

// The child reads until its input ends. With an input left open and silent it would wait for ever;
// "eof 0" shows that the end came at once, with no bytes before it.
TEST(RunCommand, ClosesTheChildsInput) {
    auto run = run_command(child_program(), {"stdin"});
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(run->out, "eof 0");
}

TEST(RunCommand, ReplacesInvalidUtf8) {
    auto run = run_command(child_program(), {"bytes"});
    ASSERT_TRUE(run) << run.error();
    // 0xFF never occurs in UTF-8, so it becomes U+FFFD, in UTF-8 the bytes EF BF BD, and its
    // neighbours stay. The literal is split because "b" is a hex digit and would otherwise be read
    // as part of the escape.
    EXPECT_EQ(run->out, "a\xEF\xBF\xBD" "b");
}

// A program that could not start is a failed Result. One that ran and ended with a non-zero code
// is a successful Result holding that code.
TEST(RunCommand, GivesTheSystemsTextWhenAProgramCannotStart) {
    auto missing = run_command(test::test_dir() + "\\no-such-program.exe", {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), os_error_text(ERROR_FILE_NOT_FOUND));
}

TEST(RunCommand, NeverLooksABareNameUpInTheCurrentFolderOrTheSearchPath) {
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    // The current folder now holds the child program, so a lookup there would find it and fail the
    // test. The name is tried with and without ".exe", since Windows can add the extension itself.
    SetCurrentDirectoryW(path_from_utf8(test::test_dir()).c_str());
    auto run = run_command("ostrel_test_child.exe", {"streams", "", "", "0"});
    auto bare = run_command("ostrel_test_child", {"streams", "", "", "0"});
    // Put back before the assertions: a failing ASSERT leaves the test at once, and the later
    // tests would run in the wrong folder.
    SetCurrentDirectoryW(previous);
    ASSERT_FALSE(run);
    ASSERT_FALSE(bare);
    EXPECT_EQ(run.error(), os_error_text(ERROR_FILE_NOT_FOUND));
}

TEST(RunCommand, ChildrenStartedAtOnceDoNotHoldEachOthersPipes) {
    // A child that runs until its window is closed; a second command must still end on its own.
    std::optional<Result<CommandOutput>> long_run;
    // run_command returns only when its child has ended, so the long-lived child needs a thread of
    // its own.
    std::thread long_runner([&] { long_run = run_command(child_program(), {"window", "OstrelRunnerTest"}); });
    HWND window = nullptr;
    // Waits for the window as the sign that the first child is running, at most 500 times 20 ms,
    // about 10 s.
    for (int i = 0; i < 500 && window == nullptr; ++i) {
        window = FindWindowW(nullptr, L"OstrelRunnerTest");
        if (window == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    auto quick = run_command(child_program(), {"streams", "quick", "", "0"});
    // Taken before the close message is posted, so true means that the quick command returned
    // while the other child was still up.
    const bool long_child_still_running = FindWindowW(nullptr, L"OstrelRunnerTest") != nullptr;
    if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
    // Must come before any ASSERT: leaving the test with a joinable std::thread would terminate
    // the process. If the window was found too late to be closed from here, the child's own 30 s
    // timer closes it.
    long_runner.join();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(quick) << quick.error();
    EXPECT_EQ(quick->out, "quick");
    EXPECT_TRUE(long_child_still_running);
    ASSERT_TRUE(long_run && *long_run);
    EXPECT_EQ((*long_run)->out, "ready\n");
}

TEST(RunCommand, ProgramPastItsDeadlineIsKilledWithItsChildren) {
    const auto pid_file = fresh_temp_dir("ostrel-hang") / "pid";
    const auto started = std::chrono::steady_clock::now();
    // The child starts a copy of itself that inherits both outputs, so killing the child alone
    // would leave the pipes open. The 1500 ms must be long enough for it to write the id file and
    // "partial" before it is killed.
    auto run = run_command(child_program(), {"hang", pid_file.string()}, std::chrono::milliseconds(1500));
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(run->timed_out, std::chrono::milliseconds(1500));
    // A killed program has no exit code to report, but what it wrote before the deadline is kept.
    EXPECT_FALSE(run->exit_code.has_value());
    EXPECT_EQ(run->out, "partial");
    EXPECT_LT(took, std::chrono::seconds(30));  // it returned at all: the grandchild held the pipes
    DWORD pid = 0;
    std::ifstream(pid_file) >> pid;
    ASSERT_NE(pid, 0u);
    // The process it started went with it.
    HANDLE grandchild = OpenProcess(SYNCHRONIZE, FALSE, pid);
    // Null means that the process can no longer be opened, normally because it has gone. Otherwise
    // its handle becomes signalled when it ends; the 5 s allow for termination that is still under
    // way.
    if (grandchild != nullptr) {
        EXPECT_EQ(WaitForSingleObject(grandchild, 5000), WAIT_OBJECT_0);
        CloseHandle(grandchild);
    }
    // Checks the wording alone; no netsh is started.
    EXPECT_EQ(deadline_text("netsh", std::chrono::seconds(10)), "netsh did not finish in 10 s");
}

TEST(OwnFile, RefusesASecondNameAndEmptiesItsOwn) {
    const auto dir = fresh_temp_dir("ostrel-own-file");
    const auto mine = dir / "trace.log";
    const auto other = dir / "other";
    std::ofstream(other) << "precious";
    // From here on "trace.log" and "other" are two names of one file, so emptying it through the
    // first would destroy what the second shows.
    ASSERT_TRUE(CreateHardLinkW(mine.c_str(), other.c_str(), nullptr)) << GetLastError();
    auto refused = OwnFile::open_empty(mine);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), NOT_OWN_FILE);
    // Removing one hard link leaves the data under the other name. Its 8 bytes show that the file
    // was refused before it was truncated.
    std::filesystem::remove(mine);
    EXPECT_EQ(std::filesystem::file_size(other), 8u);

    // A new file with a single name. It is longer than the row written next, so old bytes would
    // show at the end if opening did not empty it.
    std::ofstream(mine) << std::string(100, 'x');
    {
        // Lives only in this block, so the object is destroyed before the file is read back.
        auto file = OwnFile::open_empty(mine);
        ASSERT_TRUE(file) << file.error();
        ASSERT_TRUE((*file)->write("row\n"));
    }
    // Binary mode, so that a "\n" written as "\r\n" would be noticed.
    std::ifstream in(mine, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "row\n");
}

// Wine cannot raise a console control event (GenerateConsoleCtrlEvent fails there): the
// installed handler is called as the system would call it.
TEST(QuitSignals, ConsoleEventsRunTheQuitPath) {
    // On a real event Windows calls console handlers on a thread of their own, hence the lock
    // around the counter.
    std::mutex mutex;
    int calls = 0;
    ASSERT_TRUE(route_quit_signals([&] {
        std::lock_guard lock(mutex);
        ++calls;
    }));
    // The second handler is refused and the first stays in force: the two events below still raise
    // its counter.
    EXPECT_FALSE(route_quit_signals([] {})) << "installed once";
    EXPECT_TRUE(win::on_console_event(CTRL_C_EVENT));
    EXPECT_TRUE(win::on_console_event(CTRL_BREAK_EVENT));
    EXPECT_FALSE(win::on_console_event(3));  // no event of the system's: left to the next handler
    std::lock_guard lock(mutex);
    // Read straight after the events, so the quit path must have run by the time on_console_event
    // returns.
    EXPECT_EQ(calls, 2);
}

// The counterpart of the refused bare names above: a bare name does start when System32 holds the
// program.
TEST(RunCommand, FindsSystemProgramsInSystem32) {
    // "net" must start from System32 whatever it answers; Wine ships a "net".
    auto run = run_command("net", {"help"});
    EXPECT_TRUE(run) << run.error();
}

// ---- relaunch ----

// Starts the child with spawn_detached while this process's output is a pipe, so that the
// child inherits it; gives the reading end (null when the start failed).
HANDLE spawn_child_with_output_pipe(const std::vector<std::string>& args,
                                    const std::vector<std::pair<std::string, std::string>>& env_set,
                                    Status<>& started) {
    // FALSE makes both ends non-inheritable as created, so it falls to spawn_detached to pass the
    // standard output on to the child.
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, FALSE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, &sa, 0)) return nullptr;
    const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    // The child gets its output through the standard handle of this process, not through an
    // argument. The handle is put back right after the spawn, whether that worked or not.
    SetStdHandle(STD_OUTPUT_HANDLE, write);
    started = spawn_detached(child_program(), args, env_set);
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    // The child must hold the last writing end. With this copy open, a reader would wait on after
    // the child's exit instead of seeing the end.
    CloseHandle(write);
    // The reading end now belongs to the caller, who closes it; after a failed start it is closed
    // here.
    if (started) return read;
    CloseHandle(read);
    return nullptr;
}

TEST(SpawnDetached, StartsACopyWithTheVariableSetAndTheStandardStreamsInherited) {
    // This process holds "opengl" and the child is given "software", so the output tells whether
    // the entry of env_set wins over the inherited value.
    SetEnvironmentVariableW(L"OSTREL_RENDERER", L"opengl");
    Status<> started = ok_status();
    HANDLE read = spawn_child_with_output_pipe({"env", "OSTREL_RENDERER", "--flag", "two words"},
                                               {{"OSTREL_RENDERER", "software"}}, started);
    ASSERT_TRUE(started) << started.error();
    std::string out;
    char buffer[256];
    DWORD n = 0;
    while (ReadFile(read, buffer, sizeof(buffer), &n, nullptr) && n > 0) out.append(buffer, n);
    CloseHandle(read);
    SetEnvironmentVariableW(L"OSTREL_RENDERER", nullptr);
    EXPECT_EQ(out, "software|--flag|two words\n");
}

TEST(SpawnDetached, FailsWithTheSystemsText) {
    auto started = spawn_detached(test::test_dir() + "\\no-such-program.exe", {}, {});
    ASSERT_FALSE(started);
    // Code 2 is ERROR_FILE_NOT_FOUND. Searching for it, instead of comparing the whole text,
    // leaves room for other words around it.
    EXPECT_NE(started.error().find("(os error 2)"), std::string::npos) << started.error();
}

TEST(ProcessArguments, AreTheWideCommandLineAsUtf8) {
    // The narrow argv holds the ANSI code page's rendering: "✓" would arrive as "?".
    const std::vector<std::string> args = {"ünïcödé ✓", "two words", "", "Zürich"};
    std::vector<std::string> argv = {"process-args"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto run = run_command(child_program(), argv);
    ASSERT_TRUE(run) << run.error();
    // The empty line is the empty argument: if it were dropped, every later argument would move up
    // one place.
    EXPECT_EQ(run->out, "ünïcödé ✓\ntwo words\n\nZürich\n");
}

TEST(CurrentExecutablePath, NamesThisProgram) {
    auto path = current_executable_path();
    ASSERT_TRUE(path) << path.error();
    // Tied to the name of this test executable, so renaming the program breaks the test. The
    // leading backslash demands a path with a folder, not a bare name.
    EXPECT_TRUE(path->ends_with("\\windows_platform_test.exe")) << *path;
}

// ---- instance quit ----

constexpr UINT WM_APP_QUIT = 0x8002;

// A top-level window that is never shown and goes with the object. The class is registered again
// for every window; while it exists the later registrations fail and the first one serves. The
// handle is null when creation failed. Windows lets only the creating thread destroy a window, so
// the object must end on the thread that made it.
struct TestWindow {
    HWND handle = nullptr;
    explicit TestWindow(const wchar_t* title) {
        WNDCLASSW cls{};
        cls.lpfnWndProc = DefWindowProcW;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"OstrelQuitTest";
        RegisterClassW(&cls);
        handle = CreateWindowExW(0, cls.lpszClassName, title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 cls.hInstance, nullptr);
    }
    ~TestWindow() {
        if (handle != nullptr) DestroyWindow(handle);
    }
};

TEST(InstanceQuit, FindsNothingWithoutAWindow) {
    EXPECT_FALSE(running_instance_found());
    // With nobody to receive the message, posting has to report failure.
    EXPECT_FALSE(post_quit_to_running_instance());
}

TEST(InstanceQuit, PostsTheQuitMessageOnlyToTheMarkedWindowOfThatTitle) {
    // Our own process holds hidden windows of the title too; they never answer the request.
    TestWindow helper(L"OstrelVPN");
    ASSERT_NE(helper.handle, nullptr);
    // The title matches, but the window carries no mark, and the title alone must not be enough.
    EXPECT_FALSE(running_instance_found());
    EXPECT_FALSE(post_quit_to_running_instance());

    TestWindow window(L"OstrelVPN");
    ASSERT_NE(window.handle, nullptr);
    ASSERT_TRUE(win::mark_instance_window(window.handle));
    EXPECT_TRUE(running_instance_found());
    ASSERT_TRUE(post_quit_to_running_instance());
    MSG msg{};
    // No message loop runs here, so the posted message waits in the thread's queue. Giving the
    // same number as lower and upper limit takes this message and leaves the others.
    ASSERT_TRUE(PeekMessageW(&msg, window.handle, WM_APP_QUIT, WM_APP_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(msg.lParam, 0);
    // Both windows share one queue, so it is the window argument that shows which of them was
    // addressed.
    EXPECT_FALSE(PeekMessageW(&msg, helper.handle, WM_APP_QUIT, WM_APP_QUIT, PM_REMOVE));

    // The window and its title stay, so the answer changes through the mark alone.
    win::unmark_instance_window(window.handle);
    EXPECT_FALSE(running_instance_found());
}

TEST(InstanceQuit, IgnoresOtherTitlesAndOtherProgramsWindowsOfThatTitle) {
    // The trailing space is the only difference from the real title, so a comparison by prefix or
    // with trimming would fail here.
    TestWindow similar(L"OstrelVPN ");
    EXPECT_FALSE(running_instance_found());

    // Another program shows a window with the title and the mark: it must not be asked to quit.
    Status<> started = ok_status();
    HANDLE read = spawn_child_with_output_pipe({"window", "OstrelVPN"}, {}, started);
    ASSERT_TRUE(started) << started.error();
    char ready[6] = {};
    DWORD n = 0;
    // The child prints "ready\n", six bytes, after it has made and marked its window, so the
    // checks below cannot run too early.
    ReadFile(read, ready, 6, &n, nullptr);
    ASSERT_EQ(std::string(ready, n), "ready\n");
    // Proves that a window of that title exists, so the refusals below are not due to its absence.
    EXPECT_NE(FindWindowW(nullptr, L"OstrelVPN"), nullptr);
    EXPECT_FALSE(running_instance_found());
    EXPECT_FALSE(post_quit_to_running_instance());
    PostMessageW(FindWindowW(nullptr, L"OstrelVPN"), WM_CLOSE, 0, 0);
    ReadFile(read, ready, 6, &n, nullptr);  // ends when the child has gone
    CloseHandle(read);
}

// ---- data protection, folders, environment, errors, random ----

TEST(DataProtection, RoundTripsAndRefusesDamagedData) {
    const std::string secret = "1234567890123456";
    const std::vector<std::uint8_t> plain(secret.begin(), secret.end());
    auto sealed = protect_for_user(plain);
    ASSERT_TRUE(sealed) << sealed.error();
    // Rules out a pair of functions that hand their input back unchanged, which the comparison
    // after opening would not notice.
    EXPECT_NE(*sealed, plain);
    auto opened = unprotect_for_user(*sealed);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(*opened, plain);

    const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8};
    // Bytes that protect_for_user never produced must give a failed Result, not some plain text.
    EXPECT_FALSE(unprotect_for_user(garbage));
}

TEST(Folders, GiveTheKnownFolders) {
    auto roaming = roaming_app_data_dir();
    ASSERT_TRUE(roaming) << roaming.error();
    EXPECT_TRUE(roaming->is_absolute());
    EXPECT_TRUE(std::filesystem::is_directory(*roaming));
    // Holds where the folder keeps its usual name, as in AppData\Roaming.
    EXPECT_EQ(roaming->filename(), "Roaming");

    auto temp = temp_dir();
    ASSERT_TRUE(temp) << temp.error();
    EXPECT_TRUE(std::filesystem::is_directory(*temp));

    // The umlauts show that the path survives outside ASCII. The folder need not exist: the value
    // is expected back as it was set.
    SetEnvironmentVariableW(L"PROGRAMDATA", L"D:\\Dätä");
    EXPECT_EQ(program_data_dir(), std::filesystem::path(L"D:\\Dätä"));
    // An empty variable is taken at its word; only after the removal below does the default apply.
    SetEnvironmentVariableW(L"PROGRAMDATA", L"");
    EXPECT_EQ(program_data_dir(), std::filesystem::path());
    SetEnvironmentVariableW(L"PROGRAMDATA", nullptr);
    EXPECT_EQ(program_data_dir(), std::filesystem::path(L"C:\\ProgramData"));
}

TEST(Environment, ReadsValidTextOnly) {
    SetEnvironmentVariableW(L"OSTREL_TEST_VALUE", L"Zürich ✓");
    EXPECT_EQ(env_text("OSTREL_TEST_VALUE"), "Zürich ✓");
    // GetEnvironmentVariableW returns 0 for an empty value and for a missing one, and only the
    // last error tells them apart, so both cases are checked.
    SetEnvironmentVariableW(L"OSTREL_TEST_VALUE", L"");
    EXPECT_EQ(env_text("OSTREL_TEST_VALUE"), "");
    EXPECT_TRUE(env_present("OSTREL_TEST_VALUE"));
    // 0xD800 opens a surrogate pair that never closes. Such a value is refused as a whole, not
    // repaired, while env_present still reports the variable.
    const wchar_t unpaired[] = {L'a', static_cast<wchar_t>(0xD800), L'\0'};
    SetEnvironmentVariableW(L"OSTREL_TEST_VALUE", unpaired);
    EXPECT_EQ(env_text("OSTREL_TEST_VALUE"), std::nullopt);
    EXPECT_TRUE(env_present("OSTREL_TEST_VALUE"));
    const std::wstring long_value(5000, L'x');
    // Long enough to show a value cut short by a small fixed buffer.
    SetEnvironmentVariableW(L"OSTREL_TEST_VALUE", long_value.c_str());
    EXPECT_EQ(env_text("OSTREL_TEST_VALUE"), std::string(5000, 'x'));
    SetEnvironmentVariableW(L"OSTREL_TEST_VALUE", nullptr);
    EXPECT_EQ(env_text("OSTREL_TEST_VALUE"), std::nullopt);
    EXPECT_FALSE(env_present("OSTREL_TEST_VALUE"));
}

TEST(OsError, IsTheSystemsTextAndTheCode) {
    const std::string text = os_error_text(ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(text.ends_with(" (os error 2)")) << text;
    // Longer than the suffix alone, so a missing system message would be noticed.
    EXPECT_GT(text.size(), std::string(" (os error 2)").size());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    // Each thread has one last error, and almost any call may overwrite it, so it is set directly
    // before it is read.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_TRUE(last_os_error_text().ends_with(" (os error 5)"));
}

TEST(RandomBytes, FillsTheBuffer) {
    std::vector<std::uint8_t> a(64);
    std::vector<std::uint8_t> b(64);
    ASSERT_TRUE(os_random_bytes(a));
    ASSERT_TRUE(os_random_bytes(b));
    // Two fair draws of 64 bytes agree with a chance of 1 in 2^512. Buffers that were never filled
    // would both still be zero, and so equal.
    EXPECT_NE(a, b);
    // An empty buffer is a success with nothing to do.
    EXPECT_TRUE(os_random_bytes({}));
}

// ---- service manager ----

TEST(ServiceQuery, AMissingServiceIsMissing) {
    auto state = query_service_state("WireGuardTunnel$ostrel-test-missing");
    // Absence is an answer, not an error: the Result succeeds and holds Missing.
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ(*state, ServiceState::Missing);
}

TEST(ServiceQuery, ReadsTheStateOfAnInstalledService) {
    // The right to create services normally needs an administrator; without it the test stops at
    // the next line.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE | SC_MANAGER_CONNECT);
    ASSERT_NE(manager, nullptr) << last_os_error_text();
    // The quotes keep a path with spaces together as one program name. The service is never
    // started, so the child program needs no "service" mode.
    const std::wstring binary = L"\"" + path_from_utf8(child_program()).wstring() + L"\" service";
    SC_HANDLE service = CreateServiceW(manager, L"OstrelTestService", L"OstrelVPN test service", SERVICE_ALL_ACCESS,
                                       SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                       binary.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(service, nullptr) << last_os_error_text();
    auto state = query_service_state("OstrelTestService");
    // Deleted before the result is judged, so a failed check leaves no service behind. Windows
    // removes it once the last handle to it is closed.
    DeleteService(service);
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ(*state, ServiceState::Stopped);
}

// ---- protected files ----

// Wine keeps no access lists on files (it derives them from the Unix modes), so the list itself
// is checked on real Windows (docs/windows-checklist.md); here: both calls, new and existing.
TEST(ProtectedFile, CreatesAndReplacesFolderAndFile) {
    // Only the parent exists at this point; the last folder is left for create_protected_dir to
    // make.
    const auto dir = fresh_temp_dir("ostrel-protected") / "OstrelVPN";
    // The first round creates the folder and the file, the second finds both. The second text has
    // 7 bytes against 19, so remains of the first would show.
    for (const std::string content : {"PrivateKey = first\n", "second\n"}) {
        auto made = create_protected_dir(dir);
        ASSERT_TRUE(made) << made.error();
        const auto file = dir / "ostrel.conf";
        auto written = write_protected_file(file, content);
        ASSERT_TRUE(written) << written.error();
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
    }
}

TEST(ProtectedFile, FailsWithTheSystemsText) {
    const auto dir = fresh_temp_dir("ostrel-protected-fail");
    const auto blocker = dir / "file";
    ASSERT_TRUE(write_protected_file(blocker, "x"));
    // A file stands where the parent folder should be. Only the form of the message is checked,
    // not its number.
    auto made = create_protected_dir(blocker / "sub");
    ASSERT_FALSE(made);
    EXPECT_NE(made.error().find("(os error "), std::string::npos) << made.error();
    auto written = write_protected_file(dir / "missing" / "file", "x");
    ASSERT_FALSE(written);
    // Code 3 is ERROR_PATH_NOT_FOUND: write_protected_file does not create the missing folder.
    EXPECT_NE(written.error().find("(os error 3)"), std::string::npos) << written.error();
}

// The folders made under the roaming folder are entered only when they are plain folders: a
// link or junction in a part's place is refused (where this system can make one).
TEST(PrivateFile, FoldersAreMadeAndALinkInTheirPlaceIsRefused) {
    const auto base = fresh_temp_dir("ostrel-private");
    // Each part is one folder level below the base, made in this order.
    const std::string_view parts[] = {"OstrelVPN", "ostrel", "config"};
    auto made = create_private_dir(base, parts);
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(*made, base / "OstrelVPN" / "ostrel" / "config");
    EXPECT_TRUE(std::filesystem::is_directory(*made));
    ASSERT_TRUE(create_private_dir(base, parts)) << "folders that exist are no failure";

    const auto elsewhere = base / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    // The real folders must go before a link can take their name.
    std::filesystem::remove_all(base / "OstrelVPN");
    // Windows grants directory links only with a special right or in developer mode, so a failure
    // here skips the rest instead of failing the test.
    if (!CreateSymbolicLinkW((base / "OstrelVPN").c_str(), elsewhere.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY)) {
        GTEST_SKIP() << "no directory links here: " << GetLastError();
    }
    if ((GetFileAttributesW((base / "OstrelVPN").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr) {
        // Wine 8 keeps such a link as a host link that its file calls follow: the refusal is
        // for Windows, where a link or junction is a reparse point.
        GTEST_SKIP() << "this system does not keep its directory links as reparse points";
    }
    made = create_private_dir(base, parts);
    ASSERT_FALSE(made);
    EXPECT_NE(made.error().find("is a link"), std::string::npos) << made.error();
    // Had the link been followed, "ostrel\config" would now lie in this folder.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

// What a save killed halfway left beside the file goes; other names stay.
TEST(PrivateFile, StaleTemporaryFilesAreRemoved) {
    const auto dir = fresh_temp_dir("ostrel-stale");
    const auto target = dir / "session.json";
    ASSERT_TRUE(replace_private_file(target, "{}"));
    // The first name ends in 16 hex digits and must go. The second ending has another form. The
    // third also has 16 characters, but "g" is no hex digit, so that file must stay.
    for (const char* name : {"session.json.0123456789abcdef", "session.json.notes", "session.json.0123456789abcdeg"}) {
        std::ofstream(dir / name) << "x";
    }
    remove_stale_temp_files(target);
    EXPECT_FALSE(std::filesystem::exists(dir / "session.json.0123456789abcdef"));
    EXPECT_TRUE(std::filesystem::exists(dir / "session.json.notes"));
    EXPECT_TRUE(std::filesystem::exists(dir / "session.json.0123456789abcdeg"));
    // The target shares the beginning of the name with the leftovers and must survive with its
    // content.
    EXPECT_EQ(read_regular_file(target, 100), "{}");
}

TEST(RouteTable, ReadsTheRoutesOfAnInterface) {
    // An interface index without routes gives an empty list, not a failure.
    auto none = interface_routes(0x7fffffff);
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->empty());
}

// ---- sockets ----

TEST(IpAddress, ParsesAndPrintsBothFamilies) {
    // In the second row the leading zeros go and the five zero groups shrink to "::". In the
    // third, an IPv4 address mapped into IPv6 keeps its IPv6 form and does not turn into 10.0.0.1.
    const struct {
        const char* text;
        std::optional<std::string> printed;
    } cases[] = {
        {"185.65.134.66", "185.65.134.66"},
        {"2001:0db8:0000:0000:0000:0000:0000:0001", "2001:db8::1"},
        {"::ffff:10.0.0.1", "::ffff:10.0.0.1"},
        {"relay.example.net", std::nullopt},
        {"1.2.3.4:51820", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto ip = IpAddress::parse(c.text);
        // Turns a refusal into nullopt, so that accepted and refused texts go through one
        // comparison.
        EXPECT_EQ(ip ? std::optional<std::string>(ip->text()) : std::nullopt, c.printed) << c.text;
    }
    EXPECT_EQ((SocketAddress{*IpAddress::parse("2001:db8::1"), 51820}).text(), "[2001:db8::1]:51820");
}

TEST(ResolveHost, FindsTheLoopbackHost) {
    auto found = resolve_host("localhost", 51820);
    ASSERT_TRUE(found) << found.error();
    ASSERT_FALSE(found->empty());
    EXPECT_EQ(found->front().port, 51820);
}

// The far end: a plain Windows socket on 127.0.0.1 that answers whoever wrote to it.
class LoopbackPeer {
public:
    // The port in addr stays 0, so the system picks a free one and no fixed number can collide
    // with another program. getsockname then reads the choice back for address().
    LoopbackPeer() {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
        s_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        int length = sizeof(addr);
        getsockname(s_, reinterpret_cast<sockaddr*>(&addr), &length);
        port_ = ntohs(addr.sin_port);
        // Keeps a lost datagram from hanging the test: after 5 s recvfrom fails and answer() gives
        // "<nothing>".
        const DWORD limit_ms = 5000;
        setsockopt(s_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit_ms), sizeof(limit_ms));
    }
    // The socket is closed first because closesocket needs Winsock still running. WSACleanup
    // balances the WSAStartup of the constructor.
    ~LoopbackPeer() {
        if (s_ != INVALID_SOCKET) closesocket(s_);
        WSACleanup();
    }
    SocketAddress address() const { return {*IpAddress::parse("127.0.0.1"), port_}; }
    // Frees the port: nobody listens on it any more.
    void close() {
        closesocket(s_);
        // Keeps the destructor from closing the handle again. address() goes on giving the old
        // port.
        s_ = INVALID_SOCKET;
    }
    // Receives one datagram and sends `reply` back to its sender.
    std::string answer(const std::string& reply) {
        char buffer[2048];
        sockaddr_in from{};
        int length = sizeof(from);
        // Waits for a datagram, so the other side must send before this is called on the same
        // thread. A datagram above 2048 bytes makes recvfrom fail on Windows and counts as nothing
        // received.
        const int n = recvfrom(s_, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) return "<nothing>";
        sendto(s_, reply.data(), static_cast<int>(reply.size()), 0, reinterpret_cast<sockaddr*>(&from), length);
        return std::string(buffer, static_cast<std::size_t>(n));
    }

private:
    SOCKET s_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
};

// A view, not a copy: the text must outlive the span. A temporary string lasts to the end of the
// full expression, which covers a send call.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(UdpSocket, ExchangesDatagramsWithAConnectedPeer) {
    LoopbackPeer peer;
    auto socket = UdpSocket::bind_any(false);
    ASSERT_TRUE(socket) << socket.error();
    ASSERT_TRUE((*socket)->connect(peer.address()));
    ASSERT_TRUE((*socket)->set_read_timeout(std::chrono::milliseconds(5000)));

    // The socket has to speak first, because the peer learns the address for its reply from the
    // datagram it receives.
    ASSERT_TRUE((*socket)->send(bytes_of("handshake initiation")));
    EXPECT_EQ(peer.answer("handshake response"), "handshake initiation");
    std::vector<std::uint8_t> buffer(64);
    auto n = (*socket)->receive(buffer);
    ASSERT_EQ(n.kind, PacketIo::Kind::Packet) << n.error;
    // Only the first n.length of the 64 bytes belong to the datagram.
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n.length)), "handshake response");

    // A datagram larger than the buffer is dropped, not cut short.
    ASSERT_TRUE((*socket)->send(bytes_of("x")));
    // The "x" was sent only to give the peer somewhere to reply. Its 100 bytes meet a buffer of
    // 10.
    peer.answer(std::string(100, 'y'));
    std::vector<std::uint8_t> small(10);
    EXPECT_EQ((*socket)->receive(small).kind, PacketIo::Kind::Dropped);
}

TEST(UdpSocket, AReadEndsAtItsTimeOut) {
    LoopbackPeer peer;
    auto socket = UdpSocket::bind_any(false);
    ASSERT_TRUE(socket) << socket.error();
    ASSERT_TRUE((*socket)->connect(peer.address()));
    ASSERT_TRUE((*socket)->set_read_timeout(std::chrono::milliseconds(50)));
    std::vector<std::uint8_t> buffer(64);
    // A time-out has a kind of its own, so a caller can tell a quiet line from a broken socket.
    EXPECT_EQ((*socket)->receive(buffer).kind, PacketIo::Kind::Nothing);
}

TEST(UdpSocket, AnUnreachablePortIsNoFailureOfTheSocket) {
    // A port nobody listens on: the "port unreachable" answer must not end up as a read error.
    LoopbackPeer closed;
    // Taken from a socket that is really bound, so the number is known to be usable and stays
    // reserved until close().
    const SocketAddress nobody = closed.address();
    auto socket = UdpSocket::bind_any(false);
    ASSERT_TRUE(socket) << socket.error();
    ASSERT_TRUE((*socket)->connect(nobody));
    ASSERT_TRUE((*socket)->set_read_timeout(std::chrono::milliseconds(200)));
    ASSERT_TRUE((*socket)->ignore_unreachable_reports());
    // With the port free, Windows may answer the send with a "port unreachable" report, which a
    // UDP socket by default hands to its next receive as an error. With such reports ignored, the
    // read just runs into its 200 ms limit.
    closed.close();
    ASSERT_TRUE((*socket)->send(bytes_of("anyone?")));
    std::vector<std::uint8_t> buffer(64);
    const PacketIo first = (*socket)->receive(buffer);
    EXPECT_EQ(first.kind, PacketIo::Kind::Nothing) << first.error;
}

TEST(UsableProcessors, FollowTheProcessAffinity) {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    // Keeps the lowest set bit: for binary 1100, ~process + 1 ends in 0100, and the AND leaves
    // 0100. This picks a processor the process is already allowed to use.
    const DWORD_PTR lowest = process & (~process + 1);
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), lowest));
    EXPECT_EQ(usable_processors(), 1u);
    // Gives the later tests all their processors back. The check before it is an EXPECT, so this
    // line is reached even when that check fails.
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), process));
    EXPECT_GE(usable_processors(), 1u);
}

// Windows offers no batched datagram calls: the batched interface is served by the plain ones,
// a datagram at a time, in order.
TEST(UdpSocket, BatchedCallsCarryDatagramsInOrder) {
    LoopbackPeer peer;
    auto socket = UdpSocket::bind_any(false);
    ASSERT_TRUE(socket) << socket.error();
    ASSERT_TRUE((*socket)->connect(peer.address()));
    ASSERT_TRUE((*socket)->set_read_timeout(std::chrono::milliseconds(5000)));

    const std::string sent[] = {"d0", "d1", "d2"};
    // The spans point into the strings above, which must live until the batch is sent.
    const std::vector<std::span<const std::uint8_t>> datagrams = {bytes_of(sent[0]), bytes_of(sent[1]),
                                                                  bytes_of(sent[2])};
    EXPECT_EQ((*socket)->send_batch(datagrams), 3u);
    // The peer reads in the order of sending and answers each datagram, so three replies are on
    // their way before the first receive.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(peer.answer("r" + std::to_string(i)), sent[i]);

    std::vector<std::uint8_t> storage(4 * 16);
    std::vector<std::span<std::uint8_t>> buffers;
    // Cuts the 64 bytes into four buffers of 16: the third, for example, starts at byte 32.
    for (int i = 0; i < 4; ++i) buffers.push_back(std::span(storage).subspan(static_cast<std::size_t>(i) * 16, 16));
    std::vector<PacketIo> results(4);
    for (int i = 0; i < 3; ++i) {
        // Four buffers are offered, yet each call fills just one. The result is therefore in slot
        // 0 and its bytes at the start of the storage, overwritten in each round.
        ASSERT_EQ((*socket)->receive_batch(buffers, results), 1u);
        ASSERT_EQ(results[0].kind, PacketIo::Kind::Packet) << results[0].error;
        EXPECT_EQ(std::string(storage.begin(), storage.begin() + static_cast<std::ptrdiff_t>(results[0].length)),
                  "r" + std::to_string(i));
    }
}

TEST(UdpSocket, BindsBothFamilies) {
    EXPECT_TRUE(UdpSocket::bind_any(false));
    // The first socket was a temporary and is gone by now, so the two never exist together.
    EXPECT_TRUE(UdpSocket::bind_any(true));
}

// ---- TUN device ----

TEST(TunDevice, ReportsAMissingWintunLibrary) {
    TunSpec spec;
    spec.name = "ostrel";
    spec.ipv4 = TunAddress{"10.64.12.34", 32};
    // Expects a machine where wintun.dll cannot be found; with the library in reach, this test
    // would not see the error it compares.
    auto device = TunDevice::create(spec);
    ASSERT_FALSE(device);
    EXPECT_EQ(device.error(), "loading wintun.dll: " + os_error_text(ERROR_MOD_NOT_FOUND));
}

TEST(TunDevice, RefusesAPrefixTooLongForItsFamily) {
    // 33 and 129 are one past the longest prefixes, 32 for IPv4 and 128 for IPv6. Each row breaks
    // one family and leaves the other empty.
    const struct {
        std::optional<TunAddress> v4;
        std::vector<TunAddress> v6;
    } cases[] = {
        {TunAddress{"10.64.12.34", 33}, {}},
        {std::nullopt, {TunAddress{"fc00::1", 129}}},
    };
    for (const auto& c : cases) {
        TunSpec spec;
        spec.name = "ostrel";
        spec.ipv4 = c.v4;
        spec.ipv6 = c.v6;
        auto device = TunDevice::create(spec);
        ASSERT_FALSE(device);
        // The message is about the prefix even where wintun.dll is missing, so the lengths have to
        // be checked before the library is loaded.
        EXPECT_EQ(device.error(), "invalid IP prefix length");
    }
}

}  // namespace
}  // namespace ostrel
