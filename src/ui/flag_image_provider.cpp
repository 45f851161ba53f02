#include "ui/flag_image_provider.h"

#include <QCoreApplication>
#include <QThread>

#include <optional>

#include "flags/flag_codes.h"
#include "flags/flag_image.h"

namespace ostrel {

QString flag_source(const QString& key) {
    return QStringLiteral("image://") + QLatin1String(FLAG_PROVIDER_NAME) + QLatin1Char('/') + key;
}

FlagImageProvider::FlagImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage FlagImageProvider::requestImage(const QString& id, QSize* size, const QSize&) {
    const std::optional<std::size_t> index = flag_index(id.toStdString());
    QImage image;
    if (index) {
        // The shared flag cache belongs to the UI thread; an image loaded on another thread
        // (an asynchronous source) gets a copy of its own.
        const bool ui_thread = QThread::currentThread() == QCoreApplication::instance()->thread();
        image = ui_thread ? flag_image(*index) : flag_pixels(*index);
    }
    if (size != nullptr) *size = image.size();
    return image;
}

}  // namespace ostrel
