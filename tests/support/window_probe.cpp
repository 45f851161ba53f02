#include "support/window_probe.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdlib>

#include "catalogue/exit_catalogue.h"
#include "ui/list_records.h"
#include "ui/main_window.h"
#include "ui/window_host.h"

namespace ostrel {
namespace {

QString escaped(QString text) {
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

QString dump(MainWindow& window) {
    QString out;
    const QMetaObject* meta = window.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        const QVariant v = p.read(&window);
        QString text = p.isEnumType() ? QString::number(v.toInt()) : v.toString();
        if (v.metaType().id() == QMetaType::Bool) text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        out += QString::fromLatin1(p.name()) + QLatin1Char('=') + escaped(text) + QLatin1Char('\n');
    }
    QStringList ids;
    for (const ExitListItem& row : window.exit_rows().rows()) {
        if (!row.is_header) ids << QString::number(row.exit_id);
    }
    QStringList catalogue_ids;
    for (const Exit& exit : exit_catalogue().exits()) catalogue_ids << QString::number(exit.id);
    out += QStringLiteral("catalogue.exit_ids=%1\n").arg(catalogue_ids.join(QLatin1Char(',')));
    out += QStringLiteral("exit_rows.count=%1\n").arg(window.exit_rows().rows().size());
    out += QStringLiteral("exit_rows.exit_ids=%1\n").arg(ids.join(QLatin1Char(',')));
    out += QStringLiteral("map_nodes.count=%1\n").arg(window.map_nodes().rows().size());
    out += QStringLiteral("route_points.count=%1\n").arg(window.route_points().rows().size());
    return out;
}

QQuickItem* find_item(QQuickItem* item, const QString& name) {
    if (item == nullptr) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = find_item(child, name)) return found;
    }
    return nullptr;
}

// An item by its path of object names, "a/b": b is looked for below the first a.
QQuickItem* find_path(const QString& path) {
    QQuickWindow* native = window_adapter();
    QQuickItem* item = native ? native->contentItem() : nullptr;
    for (const QString& name : path.split(QLatin1Char('/'))) item = find_item(item, name);
    return item;
}

QString item_geometry(const QString& path) {
    QQuickItem* item = find_path(path);
    if (item == nullptr) return QStringLiteral("none\n");
    const QPointF at = item->mapToScene(QPointF(0, 0));
    return QStringLiteral("%1 %2 %3 %4 %5\n")
        .arg(at.x())
        .arg(at.y())
        .arg(item->width())
        .arg(item->height())
        .arg(item->isVisible() ? 1 : 0);
}

QString item_text(const QString& path) {
    QQuickItem* item = find_path(path);
    if (item == nullptr) return QStringLiteral("none\n");
    return escaped(item->property("text").toString()) + QLatin1Char('\n');
}

QString answer(MainWindow& window, const QString& request) {
    const QString verb = request.section(QLatin1Char(' '), 0, 0);
    const QString arg = request.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("dump")) return dump(window);
    if (verb == QLatin1String("item")) return item_geometry(arg);
    if (verb == QLatin1String("text")) return item_text(arg);
    if (verb == QLatin1String("window")) {
        QQuickWindow* native = window_adapter();
        return native ? QString::number(native->winId()) + QLatin1Char('\n') : QStringLiteral("none\n");
    }
    if (verb == QLatin1String("choose_exit")) {
        bool ok = false;
        const qint64 id = arg.toLongLong(&ok);
        if (!ok) return QStringLiteral("error: not an exit id\n");
        window.choose_exit(id);
        return QStringLiteral("ok\n");
    }
    return QStringLiteral("error: unknown request\n");
}

}  // namespace

void install_window_probe(MainWindow& window) {
    const char* path = std::getenv("OSTREL_TEST_PROBE");
    if (path == nullptr) return;
    auto* server = new QLocalServer(&window);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(QString::fromLocal8Bit(path))) return;
    QObject::connect(server, &QLocalServer::newConnection, server, [server, &window] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &window] {
                if (!socket->canReadLine()) return;
                const QString request = QString::fromUtf8(socket->readLine()).trimmed();
                socket->write(answer(window, request).toUtf8());
                socket->disconnectFromServer();
            });
        }
    });
}

}  // namespace ostrel
