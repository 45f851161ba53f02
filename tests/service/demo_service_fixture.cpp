/*
 * Runs the demo service as a child process and drives it over HTTP. DemoService::start spawns the
 * script with a pipe on its output, waits until the port and the account number have been printed,
 * and keeps both for later calls. Control calls then go through http_request to that port.
 * Teardown asks the service to shut down first, and ChildProcess falls back to signals if it is
 * still running.
 */
#include "demo_service_fixture.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

// POSIX leaves this declaration to the program. It is passed on so that the child inherits the
// environment of the test.
extern char** environ;

namespace ostrel::testing_support {

std::unique_ptr<ChildProcess> ChildProcess::spawn(const std::vector<std::string>& argv, int* stdout_fd) {
    int pipe_fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdout_fd != nullptr) {
        if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
        // The child carries these actions out in the order added: the pipe must become its
        // standard output before both original descriptors are closed.
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    }
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the call. The cast only meets the
    // signature, as posix_spawnp does not write to the arguments.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // The p variant searches PATH, so a bare "python3" is enough. Failure comes back as the return
    // value, not in errno.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (stdout_fd != nullptr) {
        // The parent must give up its copy of the writing end. Otherwise a read would never see
        // the end of the output after the child has died.
        close(pipe_fds[1]);
        *stdout_fd = pipe_fds[0];
    }
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

// The child is checked before the clock, so even a wait of 0 ms looks once. After a successful
// wait further calls return true at once.
bool ChildProcess::wait_exit(int milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!reaped_) {
        int status = 0;
        // WNOHANG gives 0 while the child runs. Once it is reaped the system may reuse the id, so
        // reaped_ keeps the destructor from signalling a stranger.
        if (waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
        else if (std::chrono::steady_clock::now() >= deadline) return false;
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A polite end gets 3 s before the forced one. The second wait collects the killed child so that
// no zombie stays behind.
ChildProcess::~ChildProcess() {
    if (reaped_) return;
    kill(pid_, SIGTERM);
    if (!wait_exit(3000)) {
        kill(pid_, SIGKILL);
        wait_exit(3000);
    }
}

namespace {

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The digits that follow the marker on its line of the output, or empty.
std::string digits_after(const std::string& out, const std::string& marker) {
    const std::size_t at = out.find(marker);
    if (at == std::string::npos) return {};
    const std::size_t start = at + marker.size();
    const std::size_t end = out.find_first_not_of("0123456789", start);
    // The number counts only once its line is complete. If a read stops after "80" of "8080", the
    // search finds no end and the result stays empty until the rest arrives.
    if (end == std::string::npos || out[end] != '\n') return {};
    return out.substr(start, end - start);
}

const std::string PORT_MARKER = "listening on http://127.0.0.1:";
const std::string ACCOUNT_MARKER = "account number: ";

// Reads the child's output until it named its port and account, or 10 s passed.
std::string read_start_lines(int fd) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!digits_after(out, PORT_MARKER).empty() && !digits_after(out, ACCOUNT_MARKER).empty()) return out;
        pollfd p{fd, POLLIN, 0};
        // The short timeout brings the loop back to the deadline check even when the child prints
        // nothing.
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[512];
        const ssize_t n = read(fd, buf, sizeof buf);
        // End of output before both lines means that the child gave up, so this fails at once
        // instead of using up the 10 s.
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    throw std::runtime_error("the demo service did not start: " + out);
}

}  // namespace

// The status stays 0 when the transfer fails, which callers can tell from any real reply. The body
// is sent for POST only.
HttpAnswer http_request(const std::string& method, const std::string& url, const std::string& body) {
    CURL* easy = curl_easy_init();
    HttpAnswer answer;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
    // Keeps proxy settings in the environment from diverting requests meant for the loopback
    // interface.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    if (method == "POST") {
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes. Set later, the
        // body would be measured up to its first zero byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer.body);
    if (curl_easy_perform(easy) == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_easy_cleanup(easy);
    return answer;
}

std::unique_ptr<DemoService> DemoService::start(const std::vector<std::string>& extra_args) {
    // Port 0 leaves the choice of port to the child, so the actual one has to be read from its
    // output.
    std::vector<std::string> argv{"python3", OSTREL_DEMO_SERVICE, "--port", "0", "--exit-with-parent"};
    argv.insert(argv.end(), extra_args.begin(), extra_args.end());
    auto service = std::unique_ptr<DemoService>(new DemoService());
    int fd = -1;
    service->process_ = ChildProcess::spawn(argv, &fd);
    const std::string out = read_start_lines(fd);
    close(fd);
    service->port_ = std::stoi(digits_after(out, PORT_MARKER));
    service->account_ = digits_after(out, ACCOUNT_MARKER);
    return service;
}

// process_ is null if the spawn itself failed. The members go after this body, so a child that
// ignored the request is then ended by signals.
DemoService::~DemoService() {
    if (process_) {
        http_request("POST", base_url() + "/_control/shutdown");
        process_->wait_exit(3000);
    }
}

void DemoService::script(const nlohmann::json& rule) { http_request("POST", base_url() + "/_control/fail", rule.dump()); }

// If the service does not answer, the body is empty and parse throws, which fails the test.
nlohmann::json DemoService::requests() { return nlohmann::json::parse(http_request("GET", base_url() + "/_control/requests").body); }

void DemoService::clear() { http_request("POST", base_url() + "/_control/clear"); }

void DemoService::expire_tokens() { http_request("POST", base_url() + "/_control/expire-tokens"); }

nlohmann::json DemoService::state() { return nlohmann::json::parse(http_request("GET", base_url() + "/_control/state").body); }

// The address has port 0, so bind picks a free port and getsockname tells which. It is released
// before returning, so another process could take it.
int free_loopback_port() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    return ntohs(addr.sin_port);
}

}  // namespace ostrel::testing_support
