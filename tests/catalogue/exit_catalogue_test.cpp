/*
 * Runs the exit catalogue against a real MainWindow: exits are stored, filters and the current
 * exit are set as window properties, and refilter_exits turns them into counts, list rows, map
 * markers and route points that the tests read back from the window. The exits, the group toggles
 * and the marker zoom live in the global exit_catalogue(), which outlives a window, so the fixture
 * resets it around each test. After a filter or the current exit is set, a refresh has to run
 * before the results are read.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/exit_builders.h"
#include "catalogue/exit_catalogue.h"
#include "support/property_recorder.h"
#include "ui/main_window.h"

namespace ostrel {
namespace {

using test::make_exit;

// Each test starts from an empty catalogue with no group toggled and zoom 1.
class ExitCatalogueTest : public ::testing::Test {
protected:
    // The catalogue is global while the window is a member built anew for each test, so only the
    // catalogue has to be reset by hand.
    void SetUp() override { exit_catalogue() = ExitCatalogue(); }
    void TearDown() override { exit_catalogue() = ExitCatalogue(); }

    // Storing comes first, since the refresh reads the stored exits. Filters and the current exit
    // set before this call take effect in the same refresh.
    void show(std::vector<Exit> exits) {
        store_catalogue_exits(std::move(exits));
        refilter_exits(w);
    }

    void search(const char* text) {
        w.set_search_text(QString::fromUtf8(text));
        refilter_exits(w);
    }

    // A toggle stores the opposite of what the header shows at that moment, so the rows must be up
    // to date beforehand; the refresh then makes the change visible.
    void toggle(const char* key) {
        toggle_group_expansion(w, key);
        refilter_exits(w);
    }

    // The rows as short texts: "H:key:title:count" for a header (with "+" when collapsed), "E:city" for an exit.
    std::vector<std::string> row_texts() {
        std::vector<std::string> out;
        for (const ExitListItem& row : w.exit_rows().rows()) {
            if (row.is_header) {
                out.push_back("H:" + row.key.toStdString() + ":" + row.title.toStdString() + ":" +
                              std::to_string(row.exit_count) + (row.collapsed ? "+" : ""));
            } else {
                out.push_back("E:" + row.title.toStdString());
            }
        }
        return out;
    }

    // The reference points into the model's rows and should not be kept across a refresh. A
    // missing header throws, which GoogleTest reports as a failure of the running test.
    const ExitListItem& header(const char* key) {
        for (const ExitListItem& row : w.exit_rows().rows()) {
            if (row.is_header && row.key == QLatin1String(key)) return row;
        }
        throw std::runtime_error(std::string("no header ") + key);
    }

    MainWindow w;
};

TEST_F(ExitCatalogueTest, RefreshWritesItsPropertiesInOrder) {
    w.set_current_exit_id(1);
    w.set_entry_x(0.1f);
    w.set_entry_y(0.1f);
    w.set_entry_on_map(true);
    // The recorder starts after the setup writes, so it holds just the changes made by the
    // refresh.
    test::PropertyRecorder recorder(w);
    // One residential exit, one datacenter exit, one exit off the map and a placed current exit
    // move the listed properties away from their empty values.
    show({
        make_exit({.id = 1, .country_code = "fr", .country = "France", .city = "Paris", .residential = true,
                   .latitude = 48.86, .longitude = 2.35}),
        make_exit({.id = 2, .country_code = "zz", .country = "Atlantis", .city = "Deep", .residential = false}),
    });
    const std::vector<std::string> expected = {
        "total_count", "matching_count", "residential_count", "datacenter_count", "country_count", "exit_rows",
        "shown_count", "off_map_count", "map_nodes", "route_points", "current_exit_key", "current_exit_title"};
    std::vector<std::string> seen;
    // Neighbouring repeats are folded into one, so the order of the properties counts and not how
    // often each one signals.
    for (const std::string& name : recorder.changes) {
        if (seen.empty() || seen.back() != name) seen.push_back(name);
    }
    // The first ten names must come in the given order; the last two, current_exit_key and
    // current_exit_title, are sorted because either may come first.
    std::sort(seen.begin() + 10, seen.end());
    EXPECT_EQ(seen, expected);
}

// The matching, residential and datacenter counts follow the text alone, while shown and countries
// also follow the kind filter. With kind 2 and no text, matching stays 5 and shown drops to 2;
// ZURICH with kind 2 still counts one residential exit but shows none.
TEST_F(ExitCatalogueTest, CountsFollowTheTextAndKindFilters) {
    struct Case {
        const char* search_text;
        int kind_filter;
        int matching, residential, datacenter, shown, countries;
    };
    // The kinds are -1 for no filter, 0 for unknown, 1 for residential and 2 for datacenter; Lyon
    // is the one exit of kind 0, so 2 + 2 + 1 makes up the 5 matches.
    const Case cases[] = {
        {"", -1, 5, 2, 2, 5, 3},       {"   ", -1, 5, 2, 2, 5, 3},  {"nothing", -1, 0, 0, 0, 0, 0},
        {"", 2, 5, 2, 2, 2, 2},        {"", 0, 5, 2, 2, 1, 1},      {"", 1, 5, 2, 2, 2, 1},
        {"zürich", -1, 1, 1, 0, 1, 1}, {"ZURICH", 2, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        w.set_kind_filter_value(c.kind_filter);
        w.set_search_text(QString::fromUtf8(c.search_text));
        show({
            make_exit({.id = 1, .country_code = "ch", .country = "Switzerland", .city = "Zurich", .residential = true}),
            make_exit({.id = 2, .country_code = "ch", .country = "Switzerland", .city = "Geneva", .residential = true}),
            make_exit({.id = 3, .country_code = "de", .country = "Germany", .city = "Berlin", .residential = false}),
            make_exit({.id = 4, .country_code = "fr", .country = "France", .city = "Paris", .residential = false}),
            make_exit({.id = 5, .country_code = "fr", .country = "France", .city = "Lyon"}),
        });
        const std::string at = std::string("'") + c.search_text + "' kind " + std::to_string(c.kind_filter);
        EXPECT_EQ(w.total_count(), 5) << at;
        EXPECT_EQ(w.matching_count(), c.matching) << at;
        EXPECT_EQ(w.residential_count(), c.residential) << at;
        EXPECT_EQ(w.datacenter_count(), c.datacenter) << at;
        EXPECT_EQ(w.shown_count(), c.shown) << at;
        EXPECT_EQ(w.country_count(), c.countries) << at;
    }

    // The last case left total_count at 5, so an empty store has to clear values that are already
    // set.
    show({});
    for (int count : {w.total_count(), w.matching_count(), w.residential_count(), w.datacenter_count(),
                      w.shown_count(), w.country_count(), w.off_map_count(), w.exit_rows().rowCount(),
                      w.map_nodes().rowCount(), w.route_points().rowCount()}) {
        EXPECT_EQ(count, 0);
    }
}

// Groups are sorted by name and not by key, which puts Sweden (se) before Switzerland (ch). Inside
// a group, exits in service come first, then the city decides by character order, so Zurich
// precedes amsterdam-ish because capitals sort before small letters. Atlantis with the code zz and
// atlantis without a code have different keys and stay two groups.
TEST_F(ExitCatalogueTest, GroupsByCountryInNameOrderWithExitsInServiceFirst) {
    w.set_kind_filter_value(-1);
    search("e");  // a filter expands every group
    show({
        make_exit({.id = 1, .country_code = "se", .country = "Sweden", .city = "Stockholm", .state = "pending"}),
        make_exit({.id = 2, .country_code = "ch", .country = "Switzerland", .city = "amsterdam-ish"}),
        make_exit({.id = 3, .country_code = "SE", .country = "Sweden", .city = "Malmo"}),
        make_exit({.id = 4, .country_code = "ch", .country = "Switzerland", .city = "Zurich"}),
        make_exit({.id = 5, .country_code = " se ", .country = "Sweden", .city = "Gothenburg", .state = "off"}),
        make_exit({.id = 6, .country_code = "zz", .country = "Atlantis", .city = "Deep one"}),
        make_exit({.id = 7, .country = "atlantis", .city = "Deep two"}),
        make_exit({.id = 8, .country_code = "ch", .country = "Switzerland", .city = "Zurich", .moniker = "a"}),
    });
    const std::vector<std::string> expected = {
        "H:zz:Atlantis:1", "E:Deep one", "H:atlantis:atlantis:1", "E:Deep two",
        "H:se:Sweden:3",   "E:Malmo",    "E:Gothenburg",          "E:Stockholm",
        "H:ch:Switzerland:3", "E:Zurich", "E:Zurich",           "E:amsterdam-ish",
    };
    EXPECT_EQ(row_texts(), expected);
    // Equal city: by moniker.
    EXPECT_EQ(w.exit_rows().rows()[9].subtitle, QStringLiteral("a"));
    EXPECT_EQ(w.country_count(), 4);
}

// Names without a known code group by their folded text. The title keeps Pérou, the spelling of
// exit 1, although exit 3 supplies the first row; where the key is a known code, the title is
// Sweden and neither sweden nor Sverige.
TEST_F(ExitCatalogueTest, NamesAndAccentsOfOneCountryShareAGroup) {
    search("");
    w.set_current_exit_id(3);
    show({
        make_exit({.id = 1, .country = "Pérou", .city = "Lima"}),
        make_exit({.id = 2, .country = "PEROU", .city = "Cusco"}),
        make_exit({.id = 3, .country = " perou ", .city = "Arequipa"}),
        make_exit({.id = 4, .country = "sweden", .city = "Umea"}),
        make_exit({.id = 5, .country_code = "SE", .country = "Sverige", .city = "Kiruna"}),
    });
    const std::vector<std::string> expected = {"H:perou:Pérou:3", "E:Arequipa", "E:Cusco", "E:Lima", "H:se:Sweden:2+"};
    EXPECT_EQ(row_texts(), expected);
}

TEST_F(ExitCatalogueTest, HeadersSummariseTheirShownExits) {
    w.set_kind_filter_value(-1);
    // Paris and France contain no o; that exit matches through its default moniker, node-1, and
    // the counts for fr depend on it.
    search("o");
    show({
        make_exit({.id = 1, .country_code = "fr", .country = "France", .city = "Paris", .residential = true}),
        make_exit({.id = 2, .country_code = "fr", .country = "France", .city = "Lyon", .state = "x", .residential = false}),
        make_exit({.id = 3, .country_code = "no", .country = "Norway", .city = "Oslo"}),
        make_exit({.id = 4, .country_code = "no", .country = "Norway", .city = "Bergen"}),
        make_exit({.id = 5, .country_code = "gr", .country = "Greece", .city = "Volos", .state = "x", .residential = true}),
        make_exit({.id = 6, .country_code = "gr", .country = "Greece", .city = "Corfu", .state = "x", .residential = true}),
    });
    struct Case {
        const char* key;
        int kind, exit_count, in_service_count;
        bool in_service;
    };
    // A header has a kind only when its shown exits agree on one: fr mixes residential and
    // datacenter and gets 0, the kinds under no are unknown and give 0, and gr is all residential
    // and gets 1. One exit in service is enough to put the header in service.
    const Case cases[] = {{"fr", 0, 2, 1, true}, {"no", 0, 2, 2, true}, {"gr", 1, 2, 0, false}};
    for (const Case& c : cases) {
        const ExitListItem& h = header(c.key);
        EXPECT_EQ(h.kind, c.kind) << c.key;
        EXPECT_EQ(h.exit_count, c.exit_count) << c.key;
        EXPECT_EQ(h.in_service_count, c.in_service_count) << c.key;
        EXPECT_EQ(h.in_service, c.in_service) << c.key;
        // Since -1 can also be the id of a real exit, is_header and not exit_id tells a header
        // from an exit.
        EXPECT_EQ(h.exit_id, -1) << c.key;
        EXPECT_TRUE(h.subtitle.isEmpty() && h.asn.isEmpty()) << c.key;
    }
    // A kind filter counts only the exits it shows.
    w.set_kind_filter_value(1);
    refilter_exits(w);
    // The datacenter exit in Lyon is gone from the group, so the remaining one settles the kind
    // and the header moves from 0 to 1.
    EXPECT_EQ(header("fr").exit_count, 1);
    EXPECT_EQ(header("fr").kind, 1);
}

TEST_F(ExitCatalogueTest, HeadersShowTheFlagOfTheirCode) {
    search("");
    show({
        make_exit({.id = 1, .country = "Sweden", .city = "Stockholm"}),
        make_exit({.id = 2, .country = "Scotland", .city = "Glasgow"}),
        make_exit({.id = 3, .country = "Atlantis", .city = "Deep"}),
    });
    EXPECT_TRUE(header("se").has_flag);
    EXPECT_EQ(header("se").flag.size(), QSize(32, 24));
    EXPECT_EQ(header("se").title, QStringLiteral("Sweden"));
    // Codes without a flag, and names that are no code, show none.
    EXPECT_FALSE(header("gb-sct").has_flag);
    EXPECT_TRUE(header("gb-sct").flag.isNull());
    EXPECT_EQ(header("gb-sct").title, QStringLiteral("Scotland"));
    EXPECT_FALSE(header("atlantis").has_flag);
    // Every refresh hands out the one cached image.
    const qint64 image = header("se").flag.cacheKey();
    show({make_exit({.id = 1, .country = "Sweden", .city = "Stockholm"})});
    // Copies of a Qt image share a cache key, while one decoded again gets a new key, so an equal
    // key after the second refresh shows reuse.
    EXPECT_EQ(header("se").flag.cacheKey(), image);
}

TEST_F(ExitCatalogueTest, ExitRowsCarryTheWholeId) {
    // The lower 32 bits of this id are 5, the id of the Paris exit. Cut to 32 bits on the way, it
    // would open France instead of Germany.
    const std::int64_t big = (std::int64_t{1} << 40) + 5;
    search("");
    w.set_current_exit_id(big);
    show({
        make_exit({.id = 5, .country_code = "fr", .country = "France", .city = "Paris"}),
        make_exit({.id = big, .country_code = "de", .country = "Germany", .city = "Berlin", .residential = false,
                   .asn = "AS3320"}),
    });
    // Only the group that holds the exit with the whole id opens.
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"H:fr:France:1+", "H:de:Germany:1", "E:Berlin"}));
    const ExitListItem& row = w.exit_rows().rows()[2];
    EXPECT_EQ(row.exit_id, big);
    EXPECT_EQ(row.key, QStringLiteral("de"));
    EXPECT_EQ(row.asn, QStringLiteral("AS3320"));
    EXPECT_EQ(row.kind, 2);
    EXPECT_FALSE(row.collapsed || row.has_flag || row.is_header);
    EXPECT_TRUE(row.flag.isNull());
}

// -1 is an id like any other: its group opens when it is current, and no group opens
// while there is no current exit.
TEST_F(ExitCatalogueTest, IdMinusOneIsAnExitAndNoneIsNone) {
    search("");
    const std::vector<Exit> exits = {make_exit({.id = -1, .country_code = "de", .country = "Germany", .city = "Berlin"})};
    // If the absence of a current exit were passed on as -1, this refresh would open Germany.
    w.set_current_exit_id(std::nullopt);
    show(exits);
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"H:de:Germany:1+"}));
    w.set_current_exit_id(-1);
    refilter_exits(w);
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"H:de:Germany:1", "E:Berlin"}));
}

TEST_F(ExitCatalogueTest, ExpansionFollowsTheCurrentExitUntilToggled) {
    search("");
    w.set_current_exit_id(2);
    show({
        make_exit({.id = 1, .country_code = "fr", .country = "France", .city = "Paris"}),
        make_exit({.id = 2, .country_code = "de", .country = "Germany", .city = "Berlin"}),
    });
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"H:fr:France:1+", "H:de:Germany:1", "E:Berlin"}));

    w.set_current_exit_id(1);
    refilter_exits(w);
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"H:fr:France:1", "E:Paris", "H:de:Germany:1+"}));

    toggle("de");  // collapsed: opens
    EXPECT_EQ(header("de").collapsed, false);
    EXPECT_EQ(group_expansion_of(exit_catalogue().group_expansion, "de"), true);
    toggle("de");  // open: closes
    EXPECT_EQ(header("de").collapsed, true);
    EXPECT_EQ(group_expansion_of(exit_catalogue().group_expansion, "de"), false);
    toggle("xx");  // not shown: stored as open
    EXPECT_EQ(group_expansion_of(exit_catalogue().group_expansion, "xx"), true);

    // While a filter is active every group is open; a click stores "closed", seen once the filter is gone.
    search("a");
    toggle("fr");
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"H:fr:France:1", "E:Paris", "H:de:Germany:1", "E:Berlin"}));
    search("");
    // Both groups hold a stored choice of closed, de from its second toggle and fr from the click
    // during the search. A stored choice wins over the current exit, so fr stays shut although
    // exit 1 is in it.
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"H:fr:France:1+", "H:de:Germany:1+"}));

    // A sign-out keeps the toggles.
    clear_catalogue_exits();
    show({make_exit({.id = 1, .country_code = "fr", .country = "France", .city = "Paris"})});
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"H:fr:France:1+"}));
}

// The first three exits lie within a thousandth of a degree on each axis and merge. The first
// fixes the position but is off, so title, id and kind come from the second, the first in service.
// A merged marker shows its count as subtitle and a single one its moniker; the country text is
// written in capitals.
TEST_F(ExitCatalogueTest, MarkersNameTheirRepresentativeExit) {
    search("");
    show({
        make_exit({.id = 1, .country_code = "nl", .country = "nl", .city = "Amsterdam", .moniker = "nl-1", .state = "off",
                   .residential = true, .latitude = 52.37, .longitude = 4.9}),
        make_exit({.id = (std::int64_t{1} << 33) + 2, .country_code = "nl", .country = "Netherlands", .city = "Amsterdam",
                   .moniker = "nl-2", .residential = false, .latitude = 52.371, .longitude = 4.9}),
        make_exit({.id = 3, .country_code = "nl", .country = "nl", .city = "Amsterdam", .moniker = "nl-3",
                   .latitude = 52.37, .longitude = 4.901}),
        make_exit({.id = 4, .country_code = "nl", .country = "nl", .city = "Amsterdam", .moniker = "nl-4",
                   .latitude = 40.0, .longitude = 4.9}),
        make_exit({.id = 5, .country_code = "xx", .country = "Straße", .city = "Nowhere", .moniker = "far",
                   .latitude = -20.0, .longitude = 4.9}),
    });
    const auto& nodes = w.map_nodes().rows();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].subtitle, QStringLiteral("3 sorties ici"));
    EXPECT_EQ(nodes[0].title, QStringLiteral("NETHERLANDS · Amsterdam"));
    EXPECT_EQ(nodes[0].exit_id, (std::int64_t{1} << 33) + 2);
    EXPECT_EQ(nodes[0].kind, 2);
    EXPECT_EQ(nodes[0].count, 3);
    EXPECT_TRUE(nodes[0].in_service);
    EXPECT_EQ(nodes[0].x, static_cast<float>((4.9 + 180.0) / 360.0));
    EXPECT_EQ(nodes[0].y, static_cast<float>((83.0 - 52.37) / 139.0));
    EXPECT_EQ(nodes[1].subtitle, QStringLiteral("nl-4"));
    EXPECT_EQ(nodes[1].title, QStringLiteral("NL · Amsterdam"));
    EXPECT_EQ(nodes[1].count, 1);
    EXPECT_EQ(nodes[2].title, QStringLiteral("STRASSE · Nowhere"));
    EXPECT_EQ(w.off_map_count(), 0);

    // A zoom change re-clusters the markers and leaves the list alone.
    QSignalSpy rows_changed(&w.exit_rows(), &QAbstractItemModel::dataChanged);
    // At this zoom the merge distance shrinks to a few billionths of the map, below the 0.001 /
    // 360 (about 0.0000028) between exits 1 and 3, so the five exits get a marker each.
    exit_catalogue().marker_zoom = 1e6f;
    refresh_map_markers(w);
    EXPECT_EQ(w.map_nodes().rowCount(), 5);
    EXPECT_EQ(rows_changed.count(), 0);
}

TEST_F(ExitCatalogueTest, SecondIdenticalRefreshTouchesNeitherModel) {
    w.set_current_exit_id(2);
    show_entry_location(w, test::make_relay("zz", "Gate", 10.0, 10.0));
    show({
        make_exit({.id = 1, .country_code = "fr", .country = "France", .city = "Paris", .latitude = 48.86, .longitude = 2.35}),
        make_exit({.id = 2, .country_code = "de", .country = "Germany", .city = "Berlin", .latitude = 52.52, .longitude = 13.4}),
    });
    ASSERT_EQ(w.exit_rows().rowCount(), 3);
    ASSERT_EQ(w.map_nodes().rowCount(), 2);
    ASSERT_EQ(w.route_points().rowCount(), 21);

    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // Each model gets four spies in this order, so spies[0], used further down, is dataChanged of
    // the exit rows.
    for (QAbstractItemModel* model : {w.exit_rows_model(), w.map_nodes_model()}) {
        spies.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::dataChanged));
        spies.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::rowsInserted));
        spies.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::rowsRemoved));
        spies.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::modelReset));
    }
    QSignalSpy route_written(w.route_points_model(), &QAbstractItemModel::rowsInserted);
    refilter_exits(w);
    show({
        make_exit({.id = 1, .country_code = "fr", .country = "France", .city = "Paris", .latitude = 48.86, .longitude = 2.35}),
        make_exit({.id = 2, .country_code = "de", .country = "Germany", .city = "Berlin", .latitude = 52.52, .longitude = 13.4}),
    });
    for (const auto& spy : spies) EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(route_written.count(), 2);  // the route is written on every refresh

    // A change of state alone changes the rows.
    show({
        make_exit({.id = 1, .country_code = "fr", .country = "France", .city = "Paris", .latitude = 48.86, .longitude = 2.35}),
        make_exit({.id = 2, .country_code = "de", .country = "Germany", .city = "Berlin", .state = "pending",
                   .latitude = 52.52, .longitude = 13.4}),
    });
    EXPECT_GT(spies[0]->count(), 0);
    EXPECT_EQ(header("de").in_service_count, 0);
    EXPECT_FALSE(w.exit_rows().rows()[2].in_service);
}

// The route runs from the entry, kept in the window's entry_x, entry_y and entry_on_map, to the
// current exit looked up in the whole catalogue, so a search that hides Paris does not remove it.
TEST_F(ExitCatalogueTest, RouteLeadsFromTheEntryToTheCurrentExit) {
    const std::vector<Exit> exits = {
        make_exit({.id = 7, .country_code = "fr", .country = "France", .city = "Paris", .latitude = 48.86, .longitude = 2.35}),
        make_exit({.id = 8, .country_code = "zz", .country = "Atlantis", .city = "Deep"}),
    };
    const MapPoint paris{static_cast<float>(182.35 / 360.0), static_cast<float>((83.0 - 48.86) / 139.0)};
    w.set_current_exit_id(7);
    show_entry_location(w, test::make_relay("zz", "Gate", -20.0, -40.0));
    EXPECT_EQ(w.entry_location(), QStringLiteral("Gate · ZZ"));
    EXPECT_TRUE(w.entry_on_map());
    store_catalogue_exits(exits);
    search("atlantis");  // the current exit is filtered out of the list
    ASSERT_EQ(w.route_points().rowCount(), 21);
    const MapPointItem last = w.route_points().rows().back();
    const float f = 21.0f / 22.0f;
    EXPECT_EQ(last.x, w.entry_x() + (paris.x - w.entry_x()) * f);
    EXPECT_EQ(last.y, w.entry_y() + (paris.y - w.entry_y()) * f);

    struct Case {
        std::optional<std::int64_t> current;
        bool entry_on_map;
        int points;
    };
    // Exit 8 has no map position, the second case has no current exit and the third takes the
    // entry off the map; each of these empties the route. The last case restores both ends and the
    // 21 points return.
    for (const Case& c : {Case{8, true, 0}, Case{std::nullopt, true, 0}, Case{7, false, 0}, Case{7, true, 21}}) {
        w.set_current_exit_id(c.current);
        w.set_entry_on_map(c.entry_on_map);
        refilter_exits(w);
        EXPECT_EQ(w.route_points().rowCount(), c.points) << c.current.value_or(0);
    }

    // A relay that cannot be placed keeps its old position but leaves the map, and the route goes.
    const float x = w.entry_x();
    // No refilter follows: show_entry_location updates the route by itself. Atlantis is in no
    // table and the relay has no coordinates, so it cannot be placed.
    show_entry_location(w, test::make_relay("Atlantis", "Gate"));
    EXPECT_EQ(w.entry_location(), QStringLiteral("Gate · ATLANTIS"));
    EXPECT_FALSE(w.entry_on_map());
    EXPECT_EQ(w.entry_x(), x);
    EXPECT_EQ(w.route_points().rowCount(), 0);
}

}  // namespace
}  // namespace ostrel
