#pragma once
// Starts the local demo service (tools/demo_service) for a test, talks to its control calls and
// reads back the requests it recorded. Ends the process it started, also when a test fails.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrel::testing_support {

// A child process started by a test, ended (by its id) when this goes.
class ChildProcess {
public:
    // stdout_fd receives the child's standard output when not null.
    static std::unique_ptr<ChildProcess> spawn(const std::vector<std::string>& argv, int* stdout_fd);
    ~ChildProcess();
    pid_t pid() const { return pid_; }
    // Waits up to the time given for the child to end by itself; true when it did.
    bool wait_exit(int milliseconds);

private:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    pid_t pid_;
    bool reaped_ = false;
};

struct HttpAnswer {
    long status = 0;
    std::string body;
};

// A plain request with libcurl, for control calls and checks of the servers themselves.
HttpAnswer http_request(const std::string& method, const std::string& url, const std::string& body = {});

class DemoService {
public:
    static std::unique_ptr<DemoService> start(const std::vector<std::string>& extra_args = {});
    ~DemoService();

    int port() const { return port_; }
    const std::string& account() const { return account_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Adds a scripted reply (see tools/demo_service/README.md).
    void script(const nlohmann::json& rule);
    nlohmann::json requests();
    void clear();
    void expire_tokens();
    nlohmann::json state();

private:
    std::unique_ptr<ChildProcess> process_;
    int port_ = 0;
    std::string account_;
};

// A free TCP port on the loopback interface, at the time of asking.
int free_loopback_port();

}  // namespace ostrel::testing_support
