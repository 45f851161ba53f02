#include "main/renderer.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>

namespace ostrel {

namespace {

// The toolkit reads it once, when the first window's render loop is made.
constexpr char RENDER_LOOP_VARIABLE[] = "QSG_RENDER_LOOP";

}  // namespace

bool gpu_renderer_chosen(const std::optional<std::string>& renderer_setting) {
    return !(renderer_setting && (*renderer_setting == "cpu" || *renderer_setting == "software"));
}

void select_renderer(bool gpu) {
    QQuickWindow::setGraphicsApi(gpu ? QSGRendererInterface::OpenGL : QSGRendererInterface::Software);
    // The CPU renderer's default loop synchronises and draws each frame on the UI thread, so a
    // frame of thousands of map markers holds the whole window up for both; its threaded loop
    // draws on a render thread and holds the UI thread for the synchronisation only. A loop
    // already named in the environment is kept, so a user or a test can still choose.
    if (!gpu && !qEnvironmentVariableIsSet(RENDER_LOOP_VARIABLE)) qputenv(RENDER_LOOP_VARIABLE, "threaded");
}

}  // namespace ostrel
