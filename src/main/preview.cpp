/*
 * Fills the window with fixed demonstration data according to a preview value. The value is split
 * into a mode and a kind; the kind sets the filter first, then the mode picks the screen and the
 * data to load. Modes that show exits replace the shared exit catalogue and then rebuild the
 * window's rows from it, so the loading has to come before the refiltering.
 */
#include "main/preview.h"

#include <array>

#include "catalogue/exit_catalogue.h"
#include "main/status_texts.h"
#include "tunnel/tunnel.h"
#include "ui/main_window.h"

namespace ostrel {
namespace {

// Ids run from 1 to 14 and also decide each record's asn and residential value, so renumbering a
// row changes both. The United States appears twice, which gives one country more than one exit.
constexpr std::array<PreviewExitRow, 14> PreviewExitTable{{
    {"Switzerland", "CH", "Zurich", "silent-ibex", 1, "discovered"},
    {"Sweden", "SE", "Stockholm", "pale-auroch", 2, "discovered"},
    {"Iceland", "IS", "Reykjavik", "cold-fulmar", 3, "provisioned"},
    {"The Netherlands", "NL", "Amsterdam", "flat-heron", 4, "discovered"},
    {"Canada", "CA", "Montreal", "quiet-marten", 5, "discovered"},
    {"Japan", "JP", "Tokyo", "narrow-tanuki", 6, "discovered"},
    {"United States", "US", "New York", "brisk-osprey", 7, "discovered"},
    {"United States", "", "Los Angeles", "warm-coyote", 8, "discovered"},
    {"Singapore", "SG", "Singapore", "damp-civet", 9, "discovered"},
    {"Australia", "AU", "Sydney", "dry-quoll", 10, "discovered"},
    {"Brazil", "BR", "Sao Paulo", "loud-agouti", 11, "discovered"},
    {"South Africa", "ZA", "Johannesburg", "lean-caracal", 12, "discovered"},
    {"Germany", "DE", "Frankfurt", "grey-marder", 13, "discovered"},
    {"Czechia", "CZ", "Prague", "stark-jezek", 14, "discovered"},
}};

// Has to be an id from the table above; row 3 is also the one row in the state "provisioned".
constexpr std::int64_t PREVIEW_CURRENT_EXIT_ID = 3;
constexpr const char* PREVIEW_ACCOUNT_STATUS = "active until 2027-01-14 · 2/5 devices";
constexpr const char* PREVIEW_DEVICE_NAME = "Keen Viper";
constexpr const char* PREVIEW_TUNNEL_ADDRESS = "10.64.0.12/32";
const TunnelStats PREVIEW_TUNNEL_STATS{37, 4713984, 918272};

// Exit 3 current among the demonstration exits; the tunnel modes also show the identity.
void show_preview_catalogue(MainWindow& window, bool with_identity) {
    // Replaces the exits only. The refilter_exits call at the end brings the rows in line, after
    // the current exit and the entry location are set.
    load_preview_catalogue();
    window.set_current_exit_id(PREVIEW_CURRENT_EXIT_ID);
    if (with_identity) {
        // The status text holds a middle dot, which is not ASCII, so it has to be read as UTF-8.
        window.set_account_status(QString::fromUtf8(PREVIEW_ACCOUNT_STATUS));
        window.set_device_name(QString::fromUtf8(PREVIEW_DEVICE_NAME));
        window.set_tunnel_address(QString::fromUtf8(PREVIEW_TUNNEL_ADDRESS));
    }
    show_entry_location(window, preview_entry_relay());
    refilter_exits(window);
}

void show_preview_tunnel(MainWindow& window) {
    show_preview_catalogue(window, true);
    window.set_current_screen(Screen::Tunnel);
}

}  // namespace

PreviewChoice split_preview_value(const std::string& value) {
    // Only the first colon splits: "menu:home" gives "menu" and "home", but "menu:home:x" gives
    // the kind "home:x", which selects no filter.
    const auto colon = value.find(':');
    if (colon == std::string::npos) return {value, {}};
    return {value.substr(0, colon), value.substr(colon + 1)};
}

int preview_kind_filter(const std::string& kind) {
    if (kind == "home") return 1;
    if (kind == "datacenter") return 2;
    // An empty or unknown kind shows all exits; the match is exact, so "Home" ends here too.
    return -1;
}

bool preview_mode_known(const std::string& mode) {
    // Keep this list in step with the branches of apply_ui_preview: startup leaves out the tunnel
    // status polling only for a mode named here.
    for (const char* known : {"list", "signin", "choosing", "connected", "menu", "profile"}) {
        if (mode == known) return true;
    }
    return false;
}

Exit preview_exit_record(const PreviewExitRow& row) {
    Exit exit;
    exit.id = row.id;
    exit.country = row.country;
    exit.country_code = row.country_code;
    exit.city = row.city;
    exit.moniker = row.moniker;
    exit.state = row.state;
    // Derived from the id, so it is distinct for each row: id 3 gives AS12021.
    exit.asn = "AS" + std::to_string(12000 + 7 * row.id);
    exit.peers = 4;
    // Spreads the rows over three cases: ids 1, 6 and 11 are residential, ids 4, 9 and 14 keep the
    // value a new Exit has, and the other eight are set to false.
    switch (row.id % 5) {
        case 1: exit.residential = true; break;
        case 4: break;
        default: exit.residential = false; break;
    }
    return exit;
}

std::vector<Exit> collect_preview_exits() {
    std::vector<Exit> exits;
    exits.reserve(PreviewExitTable.size());
    for (const PreviewExitRow& row : PreviewExitTable) exits.push_back(preview_exit_record(row));
    return exits;
}

// Built once: the demonstration set never changes.
std::vector<Exit> preview_exits() {
    // Each call returns a copy of this set, so a caller can change its own without touching the
    // next one's.
    static const std::vector<Exit> exits = collect_preview_exits();
    return exits;
}

Relay preview_entry_relay() {
    Relay relay;
    relay.country = "fr";
    relay.city = "Paris";
    // Taken from a range reserved for documentation, so it names no real host.
    relay.endpoint = "203.0.113.1";
    relay.port = 51820;
    return relay;
}

void load_preview_catalogue() { store_catalogue_exits(preview_exits()); }

void apply_ui_preview(MainWindow& window, const std::string& value) {
    const PreviewChoice choice = split_preview_value(value);
    // Set before the mode branches, so the filter is in place when they refilter; an unknown mode
    // changes nothing else.
    window.set_kind_filter_value(preview_kind_filter(choice.kind));
    const std::string& mode = choice.mode;
    if (mode == "list") {
        window.set_can_return_to_tunnel(true);
        window.set_current_screen(Screen::ExitPicker);
    } else if (mode == "signin") {
        window.set_account_number(QString());
        window.set_current_screen(Screen::SignIn);
    } else if (mode == "choosing") {
        show_preview_catalogue(window, false);
        window.set_can_return_to_tunnel(true);
        window.set_current_screen(Screen::ExitPicker);
    } else if (mode == "connected") {
        show_preview_tunnel(window);
    } else if (mode == "menu") {
        show_preview_tunnel(window);
        // Comes after show_preview_tunnel and adds the demonstration status and figures, which
        // "connected" and "profile" do not set.
        show_tunnel_status(window, TunnelStatus::EmbeddedUp, PREVIEW_TUNNEL_STATS);
        window.set_circuit_panel_open(true);
    } else if (mode == "profile") {
        show_preview_tunnel(window);
        window.set_account_panel_open(true);
    }
}

}  // namespace ostrel
