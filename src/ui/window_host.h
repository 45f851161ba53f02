#pragma once
// Creation of the one window: the QML element tree bound to the MainWindow facade.

#include <string>

#include "common/result.h"

class QQmlEngine;
class QQuickWindow;

namespace ostrel {

class MainWindow;

// The QML module Ostrel.Ui lives in the resources under this import root; Main.qml is the
// main window's element tree.
inline constexpr char QML_IMPORT_ROOT[] = "qrc:/qt/qml";
inline constexpr char MAIN_QML_URL[] = "qrc:/qt/qml/Ostrel/Ui/Main.qml";

// Registers the embedded Inter faces and the icon font (its stand-in where the system has
// none) and makes "Inter" the application's default font.
void register_embedded_fonts();

// Adds the image provider the element tree's sources name ("flags") to an engine.
void add_image_providers(QQmlEngine& engine);

// Creates MainWindow with its whole element tree, the embedded fonts registered. Must run on
// the UI thread after the application object exists. Fails when the toolkit cannot make it.
Result<MainWindow*> create_main_window();

// The toolkit's window of MainWindow, or nullptr before creation.
QQuickWindow* window_adapter();

// Lets go of the window and its element tree.
void destroy_main_window();

// The description of the last failure of the scene graph; the event loop ends with status 1
// when one happens.
std::string scene_graph_error();

}  // namespace ostrel
