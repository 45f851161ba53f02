#pragma once
// Preview mode: a built-in demonstration data set shown without the service, chosen by
// OSTREL_UI_PREVIEW as MODE or MODE:KIND.

#include <string>
#include <vector>

#include "service/records.h"

namespace ostrel {

class MainWindow;

struct PreviewExitRow {
    const char* country;
    const char* country_code;
    const char* city;
    const char* moniker;
    std::int64_t id;
    const char* state;
};

// MODE and KIND of a preview value: split at the first ':', both kept exactly as written.
struct PreviewChoice {
    std::string mode;
    std::string kind;
};

PreviewChoice split_preview_value(const std::string& value);
// The kind filter a KIND selects: 1 residential, 2 datacenter, -1 all kinds.
int preview_kind_filter(const std::string& kind);
// Whether MODE is one of the six that fill the window.
bool preview_mode_known(const std::string& mode);

Exit preview_exit_record(const PreviewExitRow& row);
std::vector<Exit> collect_preview_exits();
std::vector<Exit> preview_exits();
Relay preview_entry_relay();
// Replaces the catalogue's exits with the demonstration ones; the rows are not rebuilt.
void load_preview_catalogue();

// Writes the demonstration data set into the window for the given OSTREL_UI_PREVIEW value.
void apply_ui_preview(MainWindow& window, const std::string& value);

}  // namespace ostrel
