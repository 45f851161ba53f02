// HTTP/2 over TLS: the client against nginx (test certificate authority made here with openssl)
// in front of the demo service; the chain and the host name are checked.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "demo_service_fixture.h"
#include "service/api_client.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::DemoService;

// The shell's redirections discard what the command prints, so a failed openssl step shows up only
// as false; any exit status other than 0 counts as failure.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Only completes a TCP connect and closes it, without a handshake or a request, so polling adds
// nothing to the access log that the tests read.
bool accepts_connections(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(s);
    return ok;
}

class TlsTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/ostrel-tls-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "tmp");
        make_certificates();
        service_ = DemoService::start();
        port_ = testing_support::free_loopback_port();
        // The configuration embeds the service's base URL, the chosen port and the certificate
        // paths, so it is written after those exist.
        write_nginx_conf();
        // -e names the error log on the command line because nginx opens one before it has read
        // the configuration.
        nginx_ = ChildProcess::spawn({"nginx", "-e", (dir_ / "error.log").string(), "-p", dir_.string(), "-c",
                                     (dir_ / "nginx.conf").string()},
                                    nullptr);
        // nginx needs a moment before it listens: up to 100 probes with 50 ms between them, so
        // about 5 s at most.
        for (int i = 0; i < 100 && !accepts_connections(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(accepts_connections(port_)) << read(dir_ / "error.log");
    }

    void TearDown() override {
        unsetenv("SSL_CERT_FILE");
        // The proxy ends before the service behind it, and the folder nginx writes to goes last.
        nginx_.reset();
        service_.reset();
        fs::remove_all(dir_);
    }

    void make_certificates() {
        const std::string d = dir_.string();
        // -nodes leaves the keys unencrypted, so neither openssl nor nginx stops to ask for a
        // passphrase.
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        ASSERT_TRUE(run("openssl req -x509" + ec + " -keyout " + d + "/ca.key -out " + d +
                        "/ca.pem -days 2 -subj '/CN=Ostrel Test CA'"
                        " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"));
        ASSERT_TRUE(run("openssl req" + ec + " -keyout " + d + "/server.key -out " + d + "/server.csr -subj /CN=localhost"));
        std::ofstream(dir_ / "ext.cnf") << "subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n"
                                           "extendedKeyUsage=serverAuth\n";
        ASSERT_TRUE(run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
                        "/ca.key -CAcreateserial -out " + d + "/server.pem -days 2 -extfile " + d + "/ext.cnf"));
    }

    void write_nginx_conf() {
        const std::string d = dir_.string();
        // Without daemon and master process, nginx stays the one spawned child, so ending that
        // child ends the server. The log format puts the connection number last, where the first
        // test looks for it.
        std::ofstream(dir_ / "nginx.conf")
            << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << d << "/nginx.pid;\n"
            << "error_log " << d << "/error.log;\nevents { worker_connections 64; }\nhttp {\n"
            << "  log_format proto '$server_protocol $request_method $request_uri $status $connection';\n"
            << "  access_log " << d << "/access.log proto;\n"
            << "  client_body_temp_path " << d << "/tmp; proxy_temp_path " << d << "/tmp;\n"
            << "  fastcgi_temp_path " << d << "/tmp; uwsgi_temp_path " << d << "/tmp; scgi_temp_path " << d << "/tmp;\n"
            << "  server {\n    listen 127.0.0.1:" << port_ << " ssl http2;\n    server_name localhost;\n"
            << "    ssl_certificate " << d << "/server.pem;\n    ssl_certificate_key " << d << "/server.key;\n"
            << "    location / { proxy_pass " << service_->base_url() << "; proxy_http_version 1.1; }\n  }\n}\n";
    }

    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string url(const std::string& host) const { return "https://" + host + ":" + std::to_string(port_); }

    fs::path dir_;
    std::unique_ptr<DemoService> service_;
    std::unique_ptr<ChildProcess> nginx_;
    int port_ = 0;
};

TEST_F(TlsTest, SpeaksHttp2OverOneConnectionWithTheTrustedAuthority) {
    setenv("SSL_CERT_FILE", (dir_ / "ca.pem").c_str(), 1);
    auto client = ApiClient::create(url("localhost"));
    ASSERT_TRUE(client);
    auto granted = (*client)->login(service_->account(), "key=");
    ASSERT_TRUE(granted) << api_error_text(granted.error());
    auto exits = (*client)->list_exits(granted->token);
    ASSERT_TRUE(exits) << api_error_text(exits.error());
    EXPECT_EQ(exits->size(), 7u);
    nginx_.reset();  // flushes the access log
    const std::string log = read(dir_ / "access.log");
    const std::size_t first_end = log.find('\n');
    ASSERT_NE(first_end, std::string::npos) << log;
    const std::string first = log.substr(0, first_end);
    // With line ends at 45 and 90 this takes 44 characters from 46; without a second line end the
    // count is huge and substr stops at the end of the text.
    const std::string second = log.substr(first_end + 1, log.find('\n', first_end + 1) - first_end - 1);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(first.rfind("HTTP/2.0 POST /api/v1/login 200 ", 0), 0u) << log;
    EXPECT_EQ(second.rfind("HTTP/2.0 GET /api/v1/exits 200 ", 0), 0u) << log;
    // From the last space on is the connection number; equal numbers mean both requests shared one
    // connection.
    EXPECT_EQ(first.substr(first.rfind(' ')), second.substr(second.rfind(' '))) << "one connection: " << log;
}

TEST_F(TlsTest, RefusesAnUntrustedChainAndAnotherHostName) {
    unsetenv("SSL_CERT_FILE");
    auto untrusted = ApiClient::create(url("localhost"));
    const auto refused = (*untrusted)->list_relays();
    ASSERT_FALSE(refused);
    // Only the prefix is compared; the cause that follows it is left open.
    EXPECT_EQ(api_error_text(refused.error()).rfind("Service unreachable: error sending request for url (" +
                                                        url("localhost") + "/api/v1/relays): ", 0),
              0u)
        << api_error_text(refused.error());

    // The chain now verifies, leaving the host name as the only reason to refuse.
    setenv("SSL_CERT_FILE", (dir_ / "ca.pem").c_str(), 1);
    auto wrong_name = ApiClient::create(url("127.0.0.1"));
    const auto mismatch = (*wrong_name)->list_relays();
    ASSERT_FALSE(mismatch);
    EXPECT_TRUE(std::holds_alternative<ApiError::Unreachable>(mismatch.error().value)) << api_error_text(mismatch.error());
    nginx_.reset();
    EXPECT_EQ(read(dir_ / "access.log"), "") << "no request reached the service";
}

}  // namespace
}  // namespace ostrel
