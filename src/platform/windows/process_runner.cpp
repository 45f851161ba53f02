#include "platform/process_runner.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <string_view>
#include <thread>
#include <utility>

#include "common/thread_start.h"
#include "common/utf8.h"
#include "platform/os_error.h"
#include "platform/windows/handle.h"
#include "platform/windows/process_start.h"
#include "platform/windows/win_text.h"

namespace ostrel {
namespace {

struct SystemProgram {
    std::string_view name;
    const wchar_t* path_in_system32;
};

constexpr std::array<SystemProgram, 4> kSystemPrograms{{
    {"netsh", L"netsh.exe"},
    {"route", L"route.exe"},
    {"net", L"net.exe"},
    {"powershell", L"WindowsPowerShell\\v1.0\\powershell.exe"},
}};

// System programs come from System32 and anything else must be a full path: an elevated
// program never looks a program up through the search path, where a planted copy could lie.
Result<std::wstring> program_path(const std::string& program) {
    for (const auto& known : kSystemPrograms) {
        if (program != known.name) continue;
        wchar_t dir[MAX_PATH + 1];
        const UINT n = GetSystemDirectoryW(dir, MAX_PATH + 1);
        if (n == 0 || n > MAX_PATH) return fail(last_os_error_text());
        return std::wstring(dir, n) + L"\\" + known.path_in_system32;
    }
    std::filesystem::path path(win::to_wide(program));
    if (!path.is_absolute()) return fail(os_error_text(ERROR_FILE_NOT_FOUND));
    return path.wstring();
}

struct Pipe {
    win::Handle read;
    win::Handle write;
};

// A pipe whose child end is inheritable and whose own end is not.
Result<Pipe> child_pipe(bool child_reads) {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE r = nullptr;
    HANDLE w = nullptr;
    if (!CreatePipe(&r, &w, &sa, 0)) return fail(last_os_error_text());
    Pipe pipe{win::Handle(r), win::Handle(w)};
    HANDLE own = child_reads ? w : r;
    if (!SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0)) return fail(last_os_error_text());
    return pipe;
}

void read_all(HANDLE h, std::string& sink) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof(buffer), &n, nullptr) && n > 0) sink.append(buffer, n);
}

// A job that ends every process in it when its last handle is closed.
Result<win::Handle> kill_on_close_job() {
    win::Handle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) return fail(last_os_error_text());
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
        return fail(last_os_error_text());
    }
    return job;
}

// Both outputs are drained at once (one after the other deadlocks on a full pipe), each by a
// thread of its own that notes when its pipe is closed.
class OutputReaders {
public:
    OutputReaders(HANDLE out, HANDLE err)
        : out_thread_(start_thread([this, out] { read(out, out_); })),
          err_thread_(start_thread([this, err] { read(err, err_); })) {}
    ~OutputReaders() { join(); }
    void join() {
        if (out_thread_.joinable()) out_thread_.join();
        if (err_thread_.joinable()) err_thread_.join();
    }
    // Whether both pipes were closed before the deadline.
    bool wait_until(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        return closed_changed_.wait_until(lock, deadline, [&] { return closed_ == 2; });
    }
    // After `join`.
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

private:
    void read(HANDLE h, std::string& sink) {
        read_all(h, sink);
        {
            std::lock_guard lock(mutex_);
            ++closed_;
        }
        closed_changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable closed_changed_;
    int closed_ = 0;
    std::string out_;
    std::string err_;
    std::thread out_thread_;
    std::thread err_thread_;
};

}  // namespace

Result<CommandOutput> run_command(const std::string& program, const std::vector<std::string>& args) {
    return run_command(program, args, command_deadline(program));
}

Result<CommandOutput> run_command(const std::string& program, const std::vector<std::string>& args,
                                  std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto path = program_path(program);
    if (!path) return fail(std::move(path.error()));
    auto in = child_pipe(true);
    if (!in) return fail(std::move(in.error()));
    in->write.reset();  // the child's input is closed: it reads the end at once
    auto out = child_pipe(false);
    if (!out) return fail(std::move(out.error()));
    auto err = child_pipe(false);
    if (!err) return fail(std::move(err.error()));
    auto job = kill_on_close_job();
    if (!job) return fail(std::move(job.error()));

    win::StartRequest request;
    request.application = *path;
    request.command_line = win::command_line(*path, args);
    request.std_handles = win::StdHandles{in->read.get(), out->write.get(), err->write.get()};
    request.flags = CREATE_NO_WINDOW;
    request.job = job->get();
    auto process = win::start_process(request);
    if (!process) return fail(std::move(process.error()));
    // Only the child holds the writing ends now, so the reads end when it does.
    in->read.reset();
    out->write.reset();
    err->write.reset();

    CommandOutput result;
    {
        OutputReaders readers(out->read.get(), err->read.get());
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const DWORD wait_ms = static_cast<DWORD>(std::max<long long>(0, left.count()));
        const bool ended = WaitForSingleObject(process->get(), wait_ms) == WAIT_OBJECT_0;
        // A process it started may still hold the pipes: it gets the rest of the time too.
        if (!ended || !readers.wait_until(deadline)) {
            TerminateJobObject(job->get(), 1);
            WaitForSingleObject(process->get(), INFINITE);
            result.timed_out = limit;
        }
        readers.join();  // every writer is gone: the reads end
        result.out = to_valid_utf8(readers.out());
        result.err = to_valid_utf8(readers.err());
    }
    DWORD code = 0;
    if (!result.timed_out && GetExitCodeProcess(process->get(), &code)) result.exit_code = static_cast<int>(code);
    return result;
}

}  // namespace ostrel
