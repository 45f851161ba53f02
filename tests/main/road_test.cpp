// The road of one request end to end, driven through the window's callbacks as the UI would:
// sign in against the demo service, wait for the exit list, choose an exit, see the embedded
// tunnel up with a handshake and rising byte counts, close it, choose again, sign out.
// Runs inside a client network namespace that tests/main/road_test.sh prepares.
#include <QCoreApplication>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "catalogue/exit_catalogue.h"
#include "main/handlers.h"
#include "main/status_poll.h"
#include "ui/ui_dispatch.h"
#include "main/worker.h"
#include "service/session.h"
#include "tunnel/tunnel.h"
#include "ui/main_window.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;

std::string run_text(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof(buf), p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

bool outside_the_root_namespace() {
    const char* root = std::getenv("OSTREL_TEST_ROOT_NETNS");
    struct stat self {};
    if (root == nullptr || stat("/proc/self/ns/net", &self) != 0) return false;
    return std::to_string(self.st_ino) != root;
}

class Road : public ::testing::Test {
protected:
    MainWindow w;
    CommandQueue queue = make_command_queue();
    std::thread worker;

    void SetUp() override {
        ASSERT_TRUE(outside_the_root_namespace()) << "refusing to run in the root network namespace";
        ASSERT_NE(std::getenv("OSTREL_API"), nullptr);
        open_ui_gate();
        const WeakWindow weak = WeakWindow::of(w);
        WorkerServices services;
        services.refresh_interval = 1s;
        services.post = [weak](WorkerEvent e) { post_worker_event(std::move(e), weak); };
        worker = std::thread([this, services, api = std::string(std::getenv("OSTREL_API"))] {
            run_worker(queue.receiver, api, services);
        });
        install_handlers(w, queue.sender);
        std::thread(poll_tunnel_status, weak, 300ms).detach();
    }

    void TearDown() override {
        w.callbacks() = {};
        { CommandSender gone = std::move(queue.sender); }
        if (worker.joinable()) worker.join();
        ensure_tunnel_down();
    }

    bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    bool tunnel_shown_up() {
        return w.tunnel_title() == QStringLiteral("TUNNEL UP") && w.current_screen() == Screen::Tunnel;
    }
    bool tunnel_gone() { return !TUNNEL_DOWN_RUNNING.load() && tunnel_status() == TunnelStatus::Down; }
};

TEST_F(Road, SignInChooseCloseChooseAgainSignOut) {
    w.set_account_number(QString::fromUtf8(std::getenv("OSTREL_ACCOUNT")));
    w.sign_in();
    ASSERT_TRUE(wait_for([&] { return w.current_screen() == Screen::ExitPicker && w.total_count() > 0; }))
        << w.notice_text().toStdString();
    EXPECT_FALSE(w.device_name().isEmpty());

    w.choose_exit(QStringLiteral("101"));
    ASSERT_TRUE(wait_for([&] { return tunnel_shown_up(); })) << w.notice_text().toStdString();
    EXPECT_EQ(tunnel_status(), TunnelStatus::EmbeddedUp);
    EXPECT_EQ(w.tunnel_path(), QString::fromUtf8("Embedded · user-space path"));
    const std::string routes = run_text("ip route show");
    EXPECT_NE(routes.find("0.0.0.0/1"), std::string::npos) << routes;
    EXPECT_NE(routes.find("128.0.0.0/1"), std::string::npos) << routes;
    EXPECT_NE(routes.find("10.99.0.1"), std::string::npos) << routes;

    // The relay knows the device from its login on, so the tunnel's own first handshake is
    // answered; the ping starts once the window shows it.
    ASSERT_TRUE(wait_for([&] { return w.handshake_text().endsWith(QStringLiteral(" s ago")); }));
    const auto before = tunnel_stats();
    EXPECT_EQ(std::system("ping -c 3 -i 0.2 -W 2 10.64.0.1 >/dev/null"), 0);
    const auto after = tunnel_stats();
    EXPECT_GT(after.rx_bytes, before.rx_bytes);
    EXPECT_GT(after.tx_bytes, before.tx_bytes);
    EXPECT_FALSE(w.bytes_received().isEmpty());

    w.close_tunnel();
    EXPECT_EQ(w.current_screen(), Screen::ExitPicker);
    ASSERT_TRUE(wait_for([&] { return tunnel_gone(); }));
    EXPECT_EQ(run_text("ip route show").find("0.0.0.0/1"), std::string::npos);

    // Closing and choosing at once: the new tunnel must end up, not be torn down.
    w.choose_exit(QStringLiteral("102"));
    ASSERT_TRUE(wait_for([&] { return tunnel_shown_up(); })) << w.notice_text().toStdString();
    EXPECT_EQ(load_session()->exit_id, 102);

    w.sign_out();
    ASSERT_TRUE(wait_for([&] { return w.current_screen() == Screen::SignIn && !w.busy() && tunnel_gone(); }));
    EXPECT_FALSE(load_session().has_value());
    const std::string after_routes = run_text("ip route show");
    EXPECT_EQ(after_routes.find("0.0.0.0/1"), std::string::npos) << after_routes;
    EXPECT_EQ(after_routes.find("10.99.0.1 via"), std::string::npos) << after_routes;
    EXPECT_NE(std::system("ip link show ostrel >/dev/null 2>&1"), 0) << "the adapter is left behind";
}

}  // namespace
}  // namespace ostrel
