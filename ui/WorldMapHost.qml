import QtQuick
import Ostrel.Ui

// The world map as a screen places it: its inputs bound to the window's properties of the same
// names, its four callbacks handed on to the window unchanged. A screen makes it in a Loader that
// is active while the window is wide, so each map starts afresh at the whole world. Only a host
// with the route binds route_points; the others leave the map without route dots.
WorldMap {
    property bool with_route: false

    map_image: MainWindow.map_image
    map_image_x: MainWindow.map_image_x
    map_image_y: MainWindow.map_image_y
    map_image_width: MainWindow.map_image_width
    map_image_height: MainWindow.map_image_height
    current_exit_id: MainWindow.current_exit_id
    pending_exit_id: MainWindow.pending_exit_id
    busy: MainWindow.busy
    map_nodes: MainWindow.map_nodes
    route_points: with_route ? MainWindow.route_points : null
    entry_on_map: MainWindow.entry_on_map
    entry_location: MainWindow.entry_location
    entry_x: MainWindow.entry_x
    entry_y: MainWindow.entry_y
    off_map_count: MainWindow.off_map_count
    onChoose_exit: (exit_id) => MainWindow.choose_exit(exit_id)
    onView_changed: (x, y, width, height, pixel_width, pixel_height) =>
        MainWindow.request_map_image(x, y, width, height, pixel_width, pixel_height)
    onView_settled: (x, y, width, height, pixel_width, pixel_height) =>
        MainWindow.request_sharp_map_image(x, y, width, height, pixel_width, pixel_height)
    onZoom_changed: (zoom) => MainWindow.map_zoom_changed(zoom)
}
