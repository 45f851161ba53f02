#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "main/status_poll.h"
#include "ui/ui_dispatch.h"
#include "tunnel/tunnel.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// The first report carries the elevation flag; the thread ends once posting fails.
TEST(StatusPoll, ReportsAtOnceThenEveryIntervalAndStopsWhenThePostFails) {
    open_ui_gate();
    MainWindow w;
    w.set_tunnel_title(QStringLiteral("stale"));
    std::thread poll(poll_tunnel_status, WeakWindow::of(w), 20ms);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (w.tunnel_title() == QStringLiteral("stale") && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(w.tunnel_title(), QStringLiteral("TUNNEL DOWN"));
    if (!is_elevated()) {
        EXPECT_EQ(w.notice_text(), QStringLiteral("Run OstrelVPN as administrator to bring the tunnel up."));
        w.set_notice_text(QString());
    }
    // Later reports do not offer the hint again.
    std::this_thread::sleep_for(60ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(w.notice_text().isEmpty());

    close_ui_gate();
    poll.join();  // returns because its next post fails
    open_ui_gate();
}

TEST(TunnelDown, AtMostOneThreadAtATime) {
    TUNNEL_DOWN_RUNNING.store(true);
    MainWindow w;
    spawn_tunnel_down(WeakWindow::of(w));  // one runs already: nothing starts
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(TUNNEL_DOWN_RUNNING.load());

    TUNNEL_DOWN_RUNNING.store(false);
    spawn_tunnel_down(WeakWindow::of(w));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (TUNNEL_DOWN_RUNNING.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(TUNNEL_DOWN_RUNNING.load());  // cleared once the tunnel-down returned
}

}  // namespace
}  // namespace ostrel
