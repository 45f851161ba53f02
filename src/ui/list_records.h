#pragma once
// The records of the three list models. A row is replaced as a whole; two rows are equal
// when every field is equal (texts by content, images by their shared pixel store).

#include <QImage>
#include <QString>
#include <QtGlobal>

namespace ostrel {

// Images are equal only when they share one pixel store; an image built again from the
// same pixels is a different image.
inline bool same_image(const QImage& a, const QImage& b) { return a.cacheKey() == b.cacheKey(); }

struct ExitListItem {
    QString asn;
    QString key;
    QString title;
    QString subtitle;
    QImage flag;
    int exit_count = 0;
    qint64 exit_id = -1;  // no id on a header: is_header tells the two apart
    int kind = 0;
    int in_service_count = 0;
    bool collapsed = false;
    bool has_flag = false;
    bool is_header = false;
    bool in_service = false;

    bool operator==(const ExitListItem& o) const {
        return collapsed == o.collapsed && has_flag == o.has_flag && is_header == o.is_header &&
               in_service == o.in_service && exit_count == o.exit_count && exit_id == o.exit_id &&
               kind == o.kind && in_service_count == o.in_service_count && asn == o.asn &&
               key == o.key && title == o.title && subtitle == o.subtitle && same_image(flag, o.flag);
    }
};

struct MapNodeItem {
    QString subtitle;
    QString title;
    int count = 0;
    qint64 exit_id = -1;
    int kind = 0;
    float x = 0;
    float y = 0;
    bool in_service = false;

    // Coordinates by IEEE equality: a NaN coordinate never equals anything.
    bool operator==(const MapNodeItem& o) const {
        return count == o.count && exit_id == o.exit_id && kind == o.kind && in_service == o.in_service &&
               x == o.x && y == o.y && subtitle == o.subtitle && title == o.title;
    }
};

struct MapPointItem {
    float x = 0;
    float y = 0;
    bool operator==(const MapPointItem& o) const { return x == o.x && y == o.y; }
};

}  // namespace ostrel
