// The sign-in screen, the tunnel screen and the tunnel circuit panel as an accessibility client
// sees them in the real window: their texts and buttons in element order, and the buttons'
// default actions, refused where the screen refuses a click.
#include <QAccessible>
#include <QCoreApplication>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/accessibility_walk.h"
#include "ui/main_window.h"
#include "ui/window_host.h"

namespace ostrel {
namespace {

using test::Element;
using test::elements_of;
using test::find;
using test::press;

using Expected = std::vector<std::pair<QAccessible::Role, QString>>;
constexpr QAccessible::Role Text = QAccessible::StaticText;
constexpr QAccessible::Role Button = QAccessible::Button;

// Whether `expected` stands in `all` in this order (other elements may lie between).
::testing::AssertionResult in_order(const std::vector<Element>& all, const Expected& expected) {
    // Counts the expected entries matched so far. One pass is enough: an element matches at most
    // one entry, and the wait for the next entry goes on from the following element. A label
    // expected twice therefore needs two elements: for {Text, "SIGN IN"} then {Button, "SIGN IN"},
    // a button standing before the text is passed over and does not count.
    std::size_t next = 0;
    for (const Element& e : all) {
        if (next < expected.size() && e.role == expected[next].first && e.name == expected[next].second) ++next;
    }
    // Short of the end, next is the index of the first entry not found, so it is in range for the
    // message below.
    if (next == expected.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing or out of order: role " << expected[next].first << " \""
                                         << expected[next].second.toStdString() << "\"";
}

// The tests share one window for the whole suite, so what one test sets on it is still there for
// the next unless SetUp puts it back.
class ScreensAccessibility : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(create_main_window().ok());
        window_adapter()->resize(1200, 720);
        window_adapter()->show();
    }
    static void TearDownTestSuite() { destroy_main_window(); }

    void SetUp() override {
        mw = create_main_window().value();
        // Drops the callbacks of the test before, whose lambdas captured a fixture object that no
        // longer exists; the three set next write to this test's own list.
        mw->callbacks() = {};
        mw->callbacks().sign_in = [this] { calls.push_back("sign_in"); };
        mw->callbacks().change_exit = [this] { calls.push_back("change_exit"); };
        mw->callbacks().close_tunnel = [this] { calls.push_back("close_tunnel"); };
        mw->set_busy(false);
        mw->set_circuit_panel_open(false);
        mw->set_account_panel_open(false);
        // These texts are emptied because the tests count on the dash that stands for an empty
        // one. The tunnel title is not among them, so a test that changes it has to set it back
        // itself.
        for (auto setter : {&MainWindow::set_activation_notice, &MainWindow::set_current_exit_title,
                            &MainWindow::set_bytes_received, &MainWindow::set_handshake_text,
                            &MainWindow::set_entry_location, &MainWindow::set_tunnel_path}) {
            (mw->*setter)(QString());
        }
        mw->set_current_screen(Screen::SignIn);
        QCoreApplication::processEvents();
    }

    // Switches to the screen and lets pending events run before reading the elements. The list
    // shows the state at that moment: after a change such as set_busy, a test calls this again to
    // find the new button names.
    std::vector<Element> shown(Screen screen) {
        mw->set_current_screen(screen);
        QCoreApplication::processEvents();
        return elements_of(window_adapter());
    }

    MainWindow* mw = nullptr;
    // The callbacks run, in order, so that a comparison also catches an extra or a missing call.
    std::vector<std::string> calls;
};

TEST_F(ScreensAccessibility, SignInScreenInElementOrder) {
    const auto all = shown(Screen::SignIn);
    EXPECT_TRUE(in_order(all, {{Text, "OSTREL"},
                               {Text, "A WireGuard tunnel, with no account in your name."},
                               {Text, "ACCOUNT NUMBER"},
                               {QAccessible::EditableText, "0000 0000 0000 0000"},
                               {Text, "Sixteen digits. No email, no password. The tunnel's private key is generated "
                                      "here and never leaves this machine."},
                               {Text, "SIGN IN"},
                               {Button, "SIGN IN"}}));
    press(find(all, Button, "SIGN IN"));
    // The default action of the number field signs in as well, hence the second entry below.
    press(find(all, QAccessible::EditableText, "0000 0000 0000 0000"));
    EXPECT_EQ(calls, (std::vector<std::string>{"sign_in", "sign_in"}));
}

TEST_F(ScreensAccessibility, SignInButtonRefusesItsActionWhileBusy) {
    mw->set_busy(true);
    const auto all = shown(Screen::SignIn);
    QAccessibleInterface* button = find(all, Button, QString::fromUtf8("SIGNING IN…"));
    // Makes sure that the button is there under its busy name; otherwise the empty list below
    // would prove nothing.
    ASSERT_NE(button, nullptr);
    press(button);
    EXPECT_TRUE(calls.empty());
}

// The exit title is expected twice, as the heading and as the EXIT value, and each needs an
// element of its own. Fields left unset read as a dash.
TEST_F(ScreensAccessibility, TunnelScreenInElementOrder) {
    mw->set_current_exit_title(QString::fromUtf8("Reykjavik · Iceland"));
    mw->set_bytes_received(QStringLiteral("4.5 Mo"));
    mw->set_activation_notice(QStringLiteral("Exit still being activated."));
    const auto all = shown(Screen::Tunnel);
    const QString dash = QString::fromUtf8("—");
    EXPECT_TRUE(in_order(all, {{Text, QString::fromUtf8("Reykjavik · Iceland")},
                               {Text, "CHANGE"},
                               {Button, "CHANGE"},
                               {Text, "ACCOUNT"}, {Text, dash},
                               {Text, "DEVICE"}, {Text, dash},
                               {Text, "ADDRESS"}, {Text, dash},
                               {Text, "ENTRY"}, {Text, dash},
                               {Text, "EXIT"}, {Text, QString::fromUtf8("Reykjavik · Iceland")},
                               {Text, "RECEIVED"}, {Text, "4.5 Mo"},
                               {Text, "SENT"}, {Text, dash},
                               {Text, "HANDSHAKE"}, {Text, dash},
                               {Text, QString(QChar(0xe7ba))}, {Text, "Exit still being activated."},
                               {Text, "CLOSE TUNNEL"},
                               {Button, "CLOSE TUNNEL"}}));
    press(find(all, Button, "CHANGE"));
    EXPECT_EQ(calls, (std::vector<std::string>{"change_exit"}));
}

TEST_F(ScreensAccessibility, CloseTunnelActsOnlyWhileNotBusyAndChangeAlways) {
    press(find(shown(Screen::Tunnel), Button, "CLOSE TUNNEL"));
    mw->set_busy(true);
    const auto busy = shown(Screen::Tunnel);
    // While busy the button goes by its other name only. Pressing it adds no call, so the list
    // holds the one close_tunnel from before and then change_exit.
    EXPECT_EQ(find(busy, Button, "CLOSE TUNNEL"), nullptr);
    press(find(busy, Button, QString::fromUtf8("CLOSING…")));
    press(find(busy, Button, "CHANGE"));
    EXPECT_EQ(calls, (std::vector<std::string>{"close_tunnel", "change_exit"}));
}

// The panel opens on the tunnel screen, whose own ENTRY, EXIT and HANDSHAKE labels may be in the
// same list. The panel's title comes first in the expected order, so only labels after it can
// match. EXIT shows a dash because SetUp emptied the exit title.
TEST_F(ScreensAccessibility, CircuitPanelShowsOnlyTexts) {
    mw->set_tunnel_title(QStringLiteral("TUNNEL UP"));
    mw->set_tunnel_path(QString::fromUtf8("Embedded · user-space path"));
    mw->set_handshake_text(QStringLiteral("37 s ago"));
    mw->set_entry_location(QString::fromUtf8("Paris · France"));
    mw->set_circuit_panel_open(true);
    const auto all = shown(Screen::Tunnel);
    EXPECT_TRUE(in_order(all, {{Text, "Tunnel circuit"},
                               {Text, "TUNNEL UP"},
                               {Text, "ENTRY"}, {Text, QString::fromUtf8("Paris · France")},
                               {Text, "EXIT"}, {Text, QString::fromUtf8("—")},
                               {Text, "HANDSHAKE"}, {Text, "37 s ago"},
                               {Text, "MODE"}, {Text, QString::fromUtf8("Embedded · user-space path")}}));
    // Set back by hand, since SetUp leaves this title as it finds it.
    mw->set_tunnel_title(QStringLiteral("TUNNEL DOWN"));
}

}  // namespace
}  // namespace ostrel
