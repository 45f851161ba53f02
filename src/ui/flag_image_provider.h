#pragma once
// The flags of the exit list's group headers as QML image sources, "image://flags/<key>":
// the catalogue's own flag images, made once per code, never decoded per row.

#include <QQuickImageProvider>

namespace ostrel {

inline constexpr const char* FLAG_PROVIDER_NAME = "flags";

// The image source of a group key's flag: "image://flags/<key>".
QString flag_source(const QString& key);

class FlagImageProvider : public QQuickImageProvider {
public:
    FlagImageProvider();

    // The 32 x 24 flag of a group key; a null image when the key is no flag code.
    QImage requestImage(const QString& id, QSize* size, const QSize& requested_size) override;
};

}  // namespace ostrel
