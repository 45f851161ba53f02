#include "worldmap/map_render.h"

// Interim: no outlines are drawn yet; the map keeps its empty image.
namespace ostrel {

void render_world_map_for_viewport(MainWindow&, float, float, float, float, float, float, bool) {}

}  // namespace ostrel
