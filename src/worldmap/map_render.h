#pragma once
// The world-map image for the view the map asks for.

namespace ostrel {

class MainWindow;

void render_world_map_for_viewport(MainWindow& window, float view_x, float view_y, float view_width,
                                   float view_height, float viewport_width, float viewport_height, bool sharp);

}  // namespace ostrel
