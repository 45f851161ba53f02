// Renders the world map as the map view asks for it and writes PNGs over the window's dark
// background: the whole world and Europe, each plain and sharp.
// Usage: worldmap_snapshot OUTPUT_FOLDER [DEVICE_PIXEL_RATIO]
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

#include "ui/main_window.h"
#include "worldmap/map_render.h"
#include "worldmap/map_render_cache.h"

namespace {

struct Snapshot {
    const char* name;
    ostrel::MapRect view;
    float pixel_width;
    float pixel_height;
    bool sharp;
};

// A view from longitude west to east and latitude north to south, square degrees.
ostrel::MapRect degrees(float west, float east, float north, float south) {
    return {(west + 180) / 360, (83 - north) / 139, (east - west) / 360, (north - south) / 139};
}

bool write(const QImage& map, const QString& path) {
    QImage out(map.size(), QImage::Format_RGB32);
    out.fill(QColor(0x0B, 0x0E, 0x13));
    QPainter painter(&out);
    painter.drawImage(0, 0, map);
    painter.end();
    return out.save(path);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: worldmap_snapshot OUTPUT_FOLDER [DEVICE_PIXEL_RATIO]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const float ratio = argc > 2 ? std::strtof(argv[2], nullptr) : 1.0f;
    const Snapshot snapshots[] = {
        {"world", {0, 0, 1, 1}, 2560, 989, false},
        {"world-sharp", {0, 0, 1, 1}, 2560, 989, true},
        {"europe", degrees(-12, 42, 72, 34), 1000, 704, false},
        {"europe-sharp", degrees(-12, 42, 72, 34), 1000, 704, true},
    };
    for (const Snapshot& s : snapshots) {
        ostrel::MainWindow window;
        ostrel::map_render_cache().reset();
        ostrel::render_map_for_request(window, {s.view, s.pixel_width, s.pixel_height, ratio, s.sharp});
        const QString path = folder.filePath(QString::fromLatin1(s.name) + QStringLiteral(".png"));
        if (!write(window.map_image(), path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s: %dx%d px, region x %.4f y %.4f width %.4f height %.4f\n", qPrintable(path),
                    window.map_image().width(), window.map_image().height(), window.map_image_x(),
                    window.map_image_y(), window.map_image_width(), window.map_image_height());
    }
    return 0;
}
