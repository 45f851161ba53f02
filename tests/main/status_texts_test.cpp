/*
 * Checks the texts shown for byte counts, the account, the tunnel and the current exit, mostly by
 * exact string. The two formatters are pure and compared directly, while the show functions write
 * into a new MainWindow that is read back right after the call. The window is also an input: the
 * current exit id and the activation notice must be set before the call that depends on them.
 */
#include <gtest/gtest.h>

#include "catalogue/current_exit.h"
#include "main/status_texts.h"
#include "support/sample_records.h"
#include "ui/main_window.h"

namespace ostrel {
namespace {

TEST(FormatByteCount, ExamplesWithOneDecimalAndTiesToEven) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 o"},
        {1023, "1023 o"},
        {1024, "1.0 Ko"},
        {1280, "1.2 Ko"},  // 1.25: the tie goes to the even digit
        {1536, "1.5 Ko"},
        {918272, "896.8 Ko"},
        {1048575, "1024.0 Ko"},
        {1048576, "1.0 Mo"},
        {4713984, "4.5 Mo"},
        {std::uint64_t{5} << 40, "5120.0 Go"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(format_byte_count(n), text) << n;
}

// A date without a T is kept whole, and a device count of -1 is printed as it stands.
TEST(AccountLine, DateBeforeTheTAndTheDeviceCounts) {
    EXPECT_EQ(account_line({"2027-01-14T00:00:00Z", true, 2, 5}), "active until 2027-01-14 · 2/5 devices");
    EXPECT_EQ(account_line({"2026-05-01T12:00:00Z", false, 1, 5}), "expired on 2026-05-01 · 1/5 devices");
    EXPECT_EQ(account_line({"2027-01-14", true, -1, 5}), "active until 2027-01-14 · -1/5 devices");
}

TEST(ShowTunnelStatus, DownEmptiesTheFiguresAndUpShowsThem) {
    MainWindow w;
    show_tunnel_status(w, TunnelStatus::EmbeddedUp, TunnelStats{});
    EXPECT_EQ(w.tunnel_state(), QStringLiteral("up"));
    EXPECT_EQ(w.tunnel_title(), QStringLiteral("TUNNEL UP"));
    EXPECT_EQ(w.tunnel_path(), QString::fromUtf8("Embedded · user-space path"));
    EXPECT_EQ(w.bytes_received(), QStringLiteral("0 o"));
    EXPECT_EQ(w.handshake_text(), QStringLiteral("never"));

    // The figures are the handshake's age in seconds, then bytes received and sent: 2048 / 1024
    // gives 2.0 Ko, and 10 stays in whole bytes.
    show_tunnel_status(w, TunnelStatus::ServiceUp, TunnelStats{12, 2048, 10});
    EXPECT_EQ(w.tunnel_path(), QString::fromUtf8("WireGuard service · kernel path"));
    EXPECT_EQ(w.handshake_text(), QStringLiteral("12 s ago"));
    EXPECT_EQ(w.bytes_received(), QStringLiteral("2.0 Ko"));
    EXPECT_EQ(w.bytes_sent(), QStringLiteral("10 o"));

    // The figures are the same as in the call before, so the empty texts come from the Down status
    // and not from zero counts.
    show_tunnel_status(w, TunnelStatus::Down, TunnelStats{12, 2048, 10});
    EXPECT_EQ(w.tunnel_state(), QStringLiteral("down"));
    EXPECT_EQ(w.tunnel_title(), QStringLiteral("TUNNEL DOWN"));
    EXPECT_TRUE(w.tunnel_path().isEmpty());
    EXPECT_TRUE(w.bytes_received().isEmpty());
    EXPECT_TRUE(w.handshake_text().isEmpty());
}

// A notice already in the window outranks the status passed in, so even EmbeddedUp reads as
// pending.
TEST(ShowTunnelStatus, PendingWhileTheExitIsBeingActivated) {
    MainWindow w;
    w.set_activation_notice(QString::fromUtf8(ACTIVATION_NOTICE_TEXT));
    show_tunnel_status(w, TunnelStatus::EmbeddedUp, TunnelStats{});
    EXPECT_EQ(w.tunnel_state(), QStringLiteral("pending"));
    EXPECT_EQ(w.tunnel_title(), QStringLiteral("ACTIVATING"));
}

TEST(ShowCurrentExit, NoCurrentExitEmptiesAndAnUnknownOneKeepsTheTexts) {
    MainWindow w;
    w.set_current_exit_title(QStringLiteral("kept"));
    w.set_current_exit_id(42);
    // The list holds only exit 1, so id 42 finds no match and the title stays.
    show_current_exit(w, {test::sample_exit(1, "Sweden", "Malmö")});
    EXPECT_EQ(w.current_exit_title(), QStringLiteral("kept"));

    w.set_current_exit_id(std::nullopt);
    show_current_exit(w, {});
    EXPECT_TRUE(w.current_exit_title().isEmpty());
    EXPECT_TRUE(w.current_exit_key().isEmpty());
}

// -1 is an id like any other: the exit with id -1 is current, not "no exit".
TEST(ShowCurrentExit, AnExitWithIdMinusOneIsAnExit) {
    MainWindow w;
    w.set_current_exit_id(-1);
    show_current_exit(w, {test::sample_exit(-1, "Sweden", "Malmö")});
    EXPECT_FALSE(w.current_exit_title().isEmpty());
    EXPECT_EQ(w.current_exit_key(), QStringLiteral("se"));
}

TEST(ShowCurrentExit, StateMustBeExactlyProvisioned) {
    MainWindow w;
    w.set_current_exit_id(1);
    show_current_exit(w, {test::sample_exit(1, "Sweden", "Malmö", "Provisioned")});
    EXPECT_EQ(w.activation_notice(), QString::fromUtf8(ACTIVATION_NOTICE_TEXT));
    // The same window is used again, so this also proves that the earlier notice is removed.
    show_current_exit(w, {test::sample_exit(1, "Sweden", "Malmö", "provisioned")});
    EXPECT_TRUE(w.activation_notice().isEmpty());
}

TEST(ShowCurrentExitFromRows, TakesTheFirstMatchingExitRow) {
    MainWindow w;
    // The header has the same id and comes first; a search by id alone would stop there and miss
    // the Oslo title.
    ExitListItem header;
    header.is_header = true;
    header.exit_id = 7;
    ExitListItem row;
    row.exit_id = 7;
    row.title = QStringLiteral("Oslo");
    row.key = QStringLiteral("no");
    row.in_service = true;
    w.exit_rows().set_rows({header, row});
    show_current_exit_from_rows(w, 7);
    EXPECT_TRUE(w.current_exit_title().startsWith(QString::fromUtf8("Oslo · ")));
    EXPECT_EQ(w.current_exit_key(), QStringLiteral("no"));
    EXPECT_TRUE(w.activation_notice().isEmpty());
}

}  // namespace
}  // namespace ostrel
