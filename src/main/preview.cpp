#include "main/preview.h"

// Interim: the demonstration data set is not built yet; the window keeps what it shows.
namespace ostrel {

void apply_ui_preview(MainWindow&, const std::string&) {}

}  // namespace ostrel
