#pragma once
// The renderer choice: "cpu" or "software" in OSTREL_RENDERER picks the CPU renderer.

#include <optional>
#include <string>

namespace ostrel {

// True for the OpenGL renderer: absent, not valid text, or any value but "cpu" and "software".
bool gpu_renderer_chosen(const std::optional<std::string>& renderer_setting);

// Hands the choice to the toolkit; must run before any window exists. With the CPU renderer the
// scene graph draws on a render thread of its own (QSG_RENDER_LOOP=threaded), unless
// QSG_RENDER_LOOP is already set.
void select_renderer(bool gpu);

}  // namespace ostrel
