// The preview mode's demonstration data set, written into a window, and the program started
// with each preview value.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "catalogue/exit_catalogue.h"
#include "main/preview.h"
#include "support/app_process.h"
#include "ui/main_window.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Leaves out the country header rows and keeps the rest in display order, so a comparison with its
// result checks the sorting as well as which exits pass the kind filter.
std::vector<std::int64_t> shown_exit_ids(MainWindow& w) {
    std::vector<std::int64_t> ids;
    for (const ExitListItem& row : w.exit_rows().rows()) {
        if (!row.is_header) ids.push_back(row.exit_id);
    }
    return ids;
}

TEST(PreviewExits, TheFourteenDemonstrationExitsInTableOrder) {
    const std::vector<Exit> exits = preview_exits();
    ASSERT_EQ(exits.size(), 14u);
    // Ids start at 1 while the index starts at 0, so row i must hold id i + 1; a row moved or
    // inserted in the table fails here at once.
    for (std::size_t i = 0; i < exits.size(); ++i) {
        const Exit& e = exits[i];
        EXPECT_EQ(e.id, static_cast<std::int64_t>(i + 1));
        // The number follows from the id: exit 3 gives 12000 + 7 * 3 = 12021, hence "AS12021"
        // below.
        EXPECT_EQ(e.asn, "AS" + std::to_string(12000 + 7 * e.id));
        EXPECT_EQ(e.peers, 4);
        EXPECT_EQ(e.coords, Coords{});
        EXPECT_EQ(e.state, e.id == 3 ? "provisioned" : "discovered") << e.id;
        // Three-valued kind by id modulo 5: ids 1, 6 and 11 are residential, ids 4, 9 and 14 have
        // no known kind, and the others are not residential. The filter tests below rely on this
        // split.
        const std::optional<bool> kind = e.id % 5 == 1 ? std::optional(true)
                                         : e.id % 5 == 4 ? std::nullopt
                                                         : std::optional(false);
        EXPECT_EQ(e.residential, kind) << e.id;
    }
    EXPECT_EQ(exits[0].asn, "AS12007");
    EXPECT_EQ(exits[13].asn, "AS12098");
    // Compares a whole row at once, which also pins the country, city and moniker that the loop
    // does not look at.
    EXPECT_EQ(exits[2], (Exit{3, "Iceland", "IS", "Reykjavik", "cold-fulmar", "provisioned", 4, false, "AS12021", {}}));
    // An exit may have a city and still lack a country code; this row keeps that case in the data
    // set.
    EXPECT_EQ(exits[7].country_code, "");
    EXPECT_EQ(exits[7].city, "Los Angeles");
    EXPECT_EQ(exits[13].moniker, "stark-jezek");

    EXPECT_EQ(preview_entry_relay(), (Relay{"fr", "Paris", "203.0.113.1", 51820, "", {}}));
}

TEST(PreviewValue, SplitAtTheFirstColonAndComparedExactly) {
    struct Case {
        const char* value;
        const char* mode;
        // The filter number the kind text leads to: 1 for "home", 2 for "datacenter", -1 for no
        // filter, which is also the answer to a text that matches neither exactly.
        int kind_filter;
        bool known;
    };
    // Mode and kind are judged apart. "list:home:x" splits into "list" and "home:x", so the mode
    // is known but the kind gives -1; ":home" has an empty, unknown mode and still gives 1. A
    // capital or a trailing space is enough to miss.
    const Case cases[] = {
        {"list", "list", -1, true},          {"choosing:home", "choosing", 1, true},
        {"connected:datacenter", "connected", 2, true}, {"signin:home", "signin", 1, true},
        {"menu:", "menu", -1, true},         {"profile:Home", "profile", -1, true},
        {"list:home:x", "list", -1, true},   {":home", "", 1, false},
        {"Menu", "Menu", -1, false},         {"menu ", "menu ", -1, false},
        {"", "", -1, false},                 {"tunnel:datacenter", "tunnel", 2, false},
    };
    for (const Case& c : cases) {
        const PreviewChoice choice = split_preview_value(c.value);
        EXPECT_EQ(choice.mode, c.mode) << c.value;
        EXPECT_EQ(preview_kind_filter(choice.kind), c.kind_filter) << c.value;
        EXPECT_EQ(preview_mode_known(choice.mode), c.known) << c.value;
    }
}

// The exit catalogue is shared by the whole process, not held by the window, so it is emptied on
// both sides of each test. Otherwise exits filled in by one preview would show up in the next
// test's counts.
struct PreviewWindow : ::testing::Test {
    MainWindow w;
    void SetUp() override { clear_catalogue_exits(); }
    void TearDown() override { clear_catalogue_exits(); }
};

TEST_F(PreviewWindow, ChoosingHomeShowsTheResidentialExitsWithExitThreeCurrent) {
    apply_ui_preview(w, "choosing:home");
    EXPECT_EQ(w.kind_filter(), 1);
    EXPECT_EQ(w.current_screen(), Screen::ExitPicker);
    EXPECT_TRUE(w.can_return_to_tunnel());
    EXPECT_EQ(w.current_exit_id(), 3);
    EXPECT_EQ(w.current_exit_title(), QString::fromUtf8("Reykjavik · Iceland"));
    // The total ignores the kind filter and the shown count obeys it: of 14 exits only ids 1, 6
    // and 11 are residential, which leaves 3.
    EXPECT_EQ(w.total_count(), 14);
    EXPECT_EQ(w.shown_count(), 3);
    // Rows are ordered by country name, not by id, so the ids come out descending here.
    EXPECT_EQ(shown_exit_ids(w), (std::vector<std::int64_t>{11, 6, 1}));  // Brazil, Japan, Switzerland
    EXPECT_EQ(w.entry_location(), QString::fromUtf8("Paris · France"));
    EXPECT_TRUE(w.account_status().isEmpty()) << "only the tunnel modes show the identity";
}

TEST_F(PreviewWindow, ConnectedShowsTheTunnelScreenWithTheDemonstrationIdentity) {
    apply_ui_preview(w, "connected:datacenter");
    EXPECT_EQ(w.kind_filter(), 2);
    EXPECT_EQ(w.current_screen(), Screen::Tunnel);
    EXPECT_EQ(w.account_status(), QString::fromUtf8("active until 2027-01-14 · 2/5 devices"));
    EXPECT_EQ(w.device_name(), QStringLiteral("Keen Viper"));
    EXPECT_EQ(w.tunnel_address(), QStringLiteral("10.64.0.12/32"));
    EXPECT_EQ(w.current_exit_title(), QString::fromUtf8("Reykjavik · Iceland"));
    // Exit 3 is the one row of the demonstration table whose state is "provisioned"; making
    // another exit current would have to reckon with its "discovered" state.
    EXPECT_TRUE(w.activation_notice().isEmpty()) << "exit 3 is in service";
    EXPECT_EQ(w.tunnel_title(), QStringLiteral("TUNNEL DOWN")) << "no tunnel figures outside \"menu\"";
    EXPECT_FALSE(w.circuit_panel_open());
    EXPECT_FALSE(w.account_panel_open());
}

TEST_F(PreviewWindow, MenuOpensTheCircuitPanelWithTheDemonstrationFigures) {
    apply_ui_preview(w, "menu");
    EXPECT_EQ(w.current_screen(), Screen::Tunnel);
    EXPECT_TRUE(w.circuit_panel_open());
    EXPECT_EQ(w.tunnel_state(), QStringLiteral("up"));
    EXPECT_EQ(w.tunnel_title(), QStringLiteral("TUNNEL UP"));
    EXPECT_EQ(w.tunnel_path(), QString::fromUtf8("Embedded · user-space path"));
    EXPECT_EQ(w.bytes_received(), QStringLiteral("4.5 Mo"));
    EXPECT_EQ(w.bytes_sent(), QStringLiteral("896.8 Ko"));
    EXPECT_EQ(w.handshake_text(), QStringLiteral("37 s ago"));
    EXPECT_EQ(w.kind_filter(), -1);
}

TEST_F(PreviewWindow, ProfileOpensTheAccountPanelOverTheTunnelScreen) {
    apply_ui_preview(w, "profile");
    EXPECT_EQ(w.current_screen(), Screen::Tunnel);
    EXPECT_TRUE(w.account_panel_open());
    EXPECT_FALSE(w.circuit_panel_open());
    EXPECT_EQ(w.device_name(), QStringLiteral("Keen Viper"));
}

TEST_F(PreviewWindow, SigninEmptiesTheNumberAndListLeavesTheCatalogueAlone) {
    // A new window already starts on the sign-in screen, so the number and the screen are first
    // moved off the expected values; without this the checks would pass even if the preview did
    // nothing.
    w.set_account_number(QStringLiteral("1234"));
    w.set_current_screen(Screen::Tunnel);
    apply_ui_preview(w, "signin:home");
    EXPECT_TRUE(w.account_number().isEmpty());
    EXPECT_EQ(w.current_screen(), Screen::SignIn);
    EXPECT_EQ(w.kind_filter(), 1);

    // Applied to the same window on purpose: the filter still stands at 1 from "signin:home", and
    // a value without a kind must put it back to -1.
    apply_ui_preview(w, "list");
    EXPECT_EQ(w.current_screen(), Screen::ExitPicker);
    EXPECT_TRUE(w.can_return_to_tunnel());
    EXPECT_EQ(w.kind_filter(), -1);
    EXPECT_TRUE(exit_catalogue().exits().empty());
    EXPECT_EQ(w.total_count(), 0);
}

TEST_F(PreviewWindow, UnknownModesChangeOnlyTheKindFilter) {
    for (const char* value : {"Menu", "menu ", "tunnel", ":home", "list:home:x"}) {
        // A window for each value, since a screen or filter set by one value would otherwise hide
        // what the next one does.
        MainWindow fresh;
        // Starts from 2, a filter none of these values asks for, so both -1 and 1 prove that the
        // preview wrote it.
        fresh.set_kind_filter_value(2);
        apply_ui_preview(fresh, value);
        // rfind with position 0 is a prefix test. It singles out "list:home:x", whose mode is
        // known and only its kind is not, so it does change the screen.
        EXPECT_EQ(fresh.current_screen(), std::string(value).rfind("list", 0) == 0 ? Screen::ExitPicker : Screen::SignIn)
            << value;
        EXPECT_EQ(fresh.kind_filter(), std::string(value) == ":home" ? 1 : -1) << value;
        EXPECT_FALSE(fresh.circuit_panel_open()) << value;
        EXPECT_TRUE(fresh.account_status().isEmpty()) << value;
    }
    EXPECT_TRUE(exit_catalogue().exits().empty());
}

// The program itself, started with each preview value on the offscreen platform; the test
// hook reads the window back. The preview must still stand once the event loop has turned.
struct PreviewProgram : ::testing::Test {
    const test::ScopedConfigHome program = test::isolated_program_folder("ostrel-preview");
    // Refers into program, so it must stay declared after it: members are initialised in
    // declaration order.
    const fs::path& dir = program.folder();

    void SetUp() override {
        ASSERT_TRUE(program.made());
        setenv("OSTREL_RENDERER", "software", 1);
        // A loopback address, so the started program sends no service request off this machine.
        setenv("OSTREL_API", "http://127.0.0.1:9", 1);
        setenv("OSTREL_TEST_PROBE", (dir / "probe").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("OSTREL_UI_PREVIEW");
        unsetenv("OSTREL_TEST_PROBE");
        unsetenv("OSTREL_RENDERER");
        unsetenv("TMPDIR");
    }

    // Runs the program once from start to exit and returns the window's properties by name, as
    // text. If the probe does not answer within 20 seconds the map stays empty, and the caller
    // then fails on the first name it looks up.
    std::map<std::string, std::string> shown_with(const char* value) {
        setenv("OSTREL_UI_PREVIEW", value, 1);
        const pid_t app = test::start_process({OSTREL_PROBED_APP_PATH});
        const std::string probe = (dir / "probe").string();
        std::map<std::string, std::string> values;
        if (test::wait_until([&] { return test::probe_request(probe, "window").has_value(); }, 20s)) {
            std::this_thread::sleep_for(500ms);  // the loop has turned: a first status report is in
            values = test::probe_dump(probe);
        }
        // A second start with "--quit" ends the first one, so it has to come before the wait for
        // app. Both run even after a probe timeout, so that no program is left behind for the next
        // case.
        EXPECT_EQ(test::wait_exit(test::start_process({OSTREL_PROBED_APP_PATH, "--quit"})), 0);
        EXPECT_EQ(test::wait_exit(app), 0) << value;
        return values;
    }
};

TEST_F(PreviewProgram, EachModeShowsItsScreenAndData) {
    struct Case {
        const char* value;
        // Only the properties named here are compared; whatever else the probe reports is ignored.
        std::map<std::string, std::string> expected;
    };
    // The probe gives screens as numbers: 0 is the sign-in screen, 1 the exit picker and 2 the
    // tunnel screen. Reordering the Screen values would break these rows.
    const Case cases[] = {
        {"signin:home", {{"current_screen", "0"}, {"kind_filter", "1"}, {"account_number", ""}}},
        {"list", {{"current_screen", "1"}, {"can_return_to_tunnel", "true"}, {"total_count", "0"}}},
        {"choosing:home",
         {{"current_screen", "1"}, {"can_return_to_tunnel", "true"}, {"kind_filter", "1"}, {"current_exit_id", "3"},
          {"exit_rows.exit_ids", "11,6,1"}, {"entry_location", "Paris · France"}}},
        {"connected:datacenter",
         {{"current_screen", "2"}, {"kind_filter", "2"}, {"current_exit_title", "Reykjavik · Iceland"},
          {"activation_notice", ""}, {"device_name", "Keen Viper"}, {"tunnel_address", "10.64.0.12/32"},
          {"account_status", "active until 2027-01-14 · 2/5 devices"}}},
        {"menu",
         {{"current_screen", "2"}, {"circuit_panel_open", "true"}, {"tunnel_title", "TUNNEL UP"},
          {"tunnel_path", "Embedded · user-space path"}, {"bytes_received", "4.5 Mo"},
          {"bytes_sent", "896.8 Ko"}, {"handshake_text", "37 s ago"}}},
        {"profile", {{"current_screen", "2"}, {"account_panel_open", "true"}, {"circuit_panel_open", "false"}}},
        {"Menu", {{"current_screen", "0"}, {"kind_filter", "-1"}, {"circuit_panel_open", "false"}}},
    };
    for (const Case& c : cases) {
        const auto shown = shown_with(c.value);
        for (const auto& [name, value] : c.expected) {
            const auto it = shown.find(name);
            // Stops the test here, because the next line reads through the iterator; a wrong
            // value, by contrast, is reported and the remaining properties are still checked.
            ASSERT_NE(it, shown.end()) << c.value << ": " << name << " not read back";
            EXPECT_EQ(it->second, value) << c.value << ": " << name;
        }
    }
}

}  // namespace
}  // namespace ostrel
