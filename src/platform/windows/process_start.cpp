/*
 * Builds a Windows command line and starts a child process with it, giving back a handle that owns
 * the process. The text functions only shape the string, while the starting function turns the
 * optional parts of a request into flags, standard handles and an attribute list. Order matters
 * there: the list is complete before the process is created, and a process meant for a job is
 * created suspended, assigned and only then resumed. A failed creation or job assignment comes
 * back as the system's error text.
 */
#include "platform/windows/process_start.h"

#include <memory>

#include "platform/os_error.h"
#include "platform/windows/win_text.h"

namespace ostrel::win {

std::wstring quote_argument(std::wstring_view arg) {
    // An empty argument needs quotes too: without them only a space would remain and the child
    // would see one argument fewer.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) return std::wstring(arg);
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows: then each one is doubled and the
        // quote escaped.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');  // the closing quote follows them
    out.push_back(L'"');
    return out;
}

std::wstring command_line(std::wstring_view program, const std::vector<std::string>& args) {
    // The program name is read up to the next quote, without backslash rules.
    std::wstring line = L"\"" + std::wstring(program) + L"\"";
    for (const auto& arg : args) {
        line.push_back(L' ');
        line += quote_argument(to_wide(arg));
    }
    return line;
}

namespace {

struct AttributeList {
    std::unique_ptr<char[]> storage;
    LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
    ~AttributeList() {
        // This body runs before storage is freed, which matters because the list lives inside that
        // buffer. A null list means it was never initialized.
        if (list != nullptr) DeleteProcThreadAttributeList(list);
    }
};

}  // namespace

Result<Handle> start_process(const StartRequest& request) {
    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof(info);
    AttributeList attributes;
    // The attribute list keeps a pointer to this array, not a copy, so it must outlive the
    // CreateProcessW call.
    HANDLE inherited[3] = {};
    DWORD flags = request.flags | EXTENDED_STARTUPINFO_PRESENT;
    if (request.environment != nullptr) flags |= CREATE_UNICODE_ENVIRONMENT;

    if (request.std_handles) {
        info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        info.StartupInfo.hStdInput = request.std_handles->input;
        info.StartupInfo.hStdOutput = request.std_handles->output;
        info.StartupInfo.hStdError = request.std_handles->error;
        // Only these handles reach the child, so that children started at the same time by
        // other threads do not hold each other's pipes open.
        std::size_t count = 0;
        for (HANDLE h : {request.std_handles->input, request.std_handles->output, request.std_handles->error}) {
            bool seen = false;
            // Output and error are often one and the same handle; it is listed once.
            for (std::size_t i = 0; i < count; ++i) seen = seen || inherited[i] == h;
            if (h != nullptr && h != INVALID_HANDLE_VALUE && !seen) inherited[count++] = h;
        }
        if (count > 0) {
            SIZE_T size = 0;
            // This call is expected to fail: it only reports the buffer size for one attribute.
            InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
            attributes.storage = std::make_unique<char[]>(size);
            auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.storage.get());
            if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return fail(last_os_error_text());
            attributes.list = list;
            if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                           count * sizeof(HANDLE), nullptr, nullptr)) {
                return fail(last_os_error_text());
            }
            info.lpAttributeList = list;
        }
    }

    if (request.job != nullptr) flags |= CREATE_SUSPENDED;
    std::wstring line = request.command_line;  // CreateProcessW may write into it
    PROCESS_INFORMATION process{};
    // The handle list takes effect only with inheritance on; without a list, inheritance stays off
    // and no handle leaks into the child.
    const BOOL inherit = info.lpAttributeList != nullptr ? TRUE : FALSE;
    void* environment = request.environment != nullptr ? const_cast<wchar_t*>(request.environment->c_str()) : nullptr;
    if (!CreateProcessW(request.application.c_str(), line.data(), nullptr, nullptr, inherit, flags, environment,
                        nullptr, &info.StartupInfo, &process)) {
        return fail(last_os_error_text());
    }
    Handle thread(process.hThread);
    Handle child(process.hProcess);
    if (request.job != nullptr) {
        if (!AssignProcessToJobObject(request.job, child.get())) {
            // The text is taken first because TerminateProcess may overwrite the last error.
            const std::string cause = last_os_error_text();
            TerminateProcess(child.get(), 1);
            return fail(cause);
        }
        ResumeThread(thread.get());
    }
    return child;
}

}  // namespace ostrel::win
