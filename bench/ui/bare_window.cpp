// The reference for the start-up benchmark: a bare Qt Quick window with a 10,000-row list and
// one shape, started the same way as the program (renderer chosen before the window).
#include <QByteArray>
#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include "first_frame_probe.h"
#include "support/end_process.h"
#include "main/renderer.h"
#include "platform/environment.h"

namespace {

constexpr char BARE_QML[] = R"(
import QtQuick
import QtQuick.Shapes

Window {
    width: 704
    height: 616
    visible: true
    title: "bare"

    ListView {
        anchors.fill: parent
        model: 10000
        delegate: Text { text: "Row " + index; height: 44; color: "white" }
    }

    Shape {
        width: 100
        height: 100
        ShapePath {
            fillColor: "#46c08a"
            PathSvg { path: "M 12 2.6 L 22.2 11.4 L 19 11.4 L 19 21.4 L 5 21.4 L 5 11.4 L 1.8 11.4 Z" }
        }
    }
}
)";

}  // namespace

int main(int argc, char** argv) {
    ostrel::bench::install_first_frame_probe();
    // The program's own choice, render loop included.
    ostrel::select_renderer(ostrel::gpu_renderer_chosen(ostrel::env_text("OSTREL_RENDERER")));
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(QByteArray(BARE_QML));
    ostrel::bench::end_process(app.exec());
}
