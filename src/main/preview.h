#pragma once
// Preview mode: a built-in demonstration data set shown without the service.

#include <string>

namespace ostrel {

class MainWindow;

void apply_ui_preview(MainWindow& window, const std::string& mode);

}  // namespace ostrel
