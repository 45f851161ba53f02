#include "main/renderer.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

namespace ostrel {

bool gpu_renderer_chosen(const std::optional<std::string>& renderer_setting) {
    return !(renderer_setting && (*renderer_setting == "cpu" || *renderer_setting == "software"));
}

void select_renderer(bool gpu) {
    QQuickWindow::setGraphicsApi(gpu ? QSGRendererInterface::OpenGL : QSGRendererInterface::Software);
}

}  // namespace ostrel
