#pragma once
// The icon font of the window's glyphs: the UI names the family "Segoe MDL2 Assets" and its
// private-use code points; where the system has no such font, a small embedded stand-in with
// glyphs of the same meanings answers for that family name.

namespace ostrel {

inline constexpr const char* ICON_FONT_FAMILY = "Segoe MDL2 Assets";

// Makes ICON_FONT_FAMILY resolve to a font with the window's glyphs. Runs on the UI thread
// after the application object exists; calling it again does nothing more.
void register_icon_font();

}  // namespace ostrel
