#pragma once
// The handlers of the main window's thirteen callbacks.

#include <optional>
#include <string>

#include "main/commands.h"
#include "ui/weak_window.h"

namespace ostrel {

inline constexpr std::size_t ACCOUNT_NUMBER_DIGITS = 16;
inline constexpr const char* ACCOUNT_NUMBER_TEXT = "An account number is sixteen digits.";
inline constexpr float MAP_ZOOM_THRESHOLD = 1.1920929e-7f;

// The ASCII digits of what was typed, in order, when there are exactly sixteen.
std::optional<std::string> account_digits(const std::string& typed);

// Installs one handler on each callback; each holds a WeakWindow, and sign_in, choose_exit
// and sign_out a sending end of the queue each.
void install_handlers(MainWindow& window, const CommandSender& sender);

}  // namespace ostrel
