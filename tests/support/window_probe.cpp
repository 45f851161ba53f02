/*
 * Answers one-line text requests about the live Qt Quick scene over a local socket. The first line
 * of a connection is split into a verb and an argument, and a helper renders the window's
 * properties or its item tree as newline-terminated text. Two recorders, started from the event
 * loop, append to function-local static lists that later requests read back, so what they gather
 * outlives any one connection. Items are looked up afresh for each request and no item pointer is
 * kept between requests.
 */
#include "support/window_probe.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <QJSValue>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <vector>

#include "ui/list_records.h"
#include "ui/main_window.h"
#include "ui/window_host.h"

namespace ostrel {
namespace {

// Backslashes are doubled first: done second, it would also double the backslash that stands for a
// newline. A value holding a line break therefore stays on one line of the answer.
QString escaped(QString text) {
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

QString dump(MainWindow& window) {
    QString out;
    const QMetaObject* meta = window.metaObject();
    // Starting at propertyOffset leaves out what the base classes declare, such as objectName.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        const QVariant v = p.read(&window);
        QString text = p.isEnumType() ? QString::number(v.toInt()) : v.toString();
        if (v.metaType().id() == QMetaType::Bool) text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        out += QString::fromLatin1(p.name()) + QLatin1Char('=') + escaped(text) + QLatin1Char('\n');
    }
    QStringList ids;
    // Headers have no id to print but do count in exit_rows.count: two headers and three exits
    // give a count of 5 and three ids.
    for (const ExitListItem& row : window.exit_rows().rows()) {
        if (!row.is_header) ids << QString::number(row.exit_id);
    }
    out += QStringLiteral("exit_rows.count=%1\n").arg(window.exit_rows().rows().size());
    out += QStringLiteral("exit_rows.exit_ids=%1\n").arg(ids.join(QLatin1Char(',')));
    out += QStringLiteral("map_nodes.count=%1\n").arg(window.map_nodes().rows().size());
    out += QStringLiteral("route_points.count=%1\n").arg(window.route_points().rows().size());
    return out;
}

// Whether a user can see the item: shown, with an area, and its middle inside the window
// (list views keep rows ready outside their view).
bool on_screen(QQuickItem* item) {
    if (!item->isVisible() || item->width() <= 0 || item->height() <= 0) return false;
    // Mapping the middle, not the corner, lets a partly scrolled item count. A 40 high item at y =
    // -10 has its middle at 10 and passes; at y = -30 its middle is at -10 and it does not.
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QQuickWindow* native = item->window();
    return native != nullptr && middle.x() >= 0 && middle.y() >= 0 && middle.x() < native->width() &&
           middle.y() < native->height();
}

// The first item named `name` below `item` that is on screen, else the first of that name.
QQuickItem* find_item(QQuickItem* item, const QString& name) {
    // Remembers the first match that is off screen, returned only when the whole subtree holds
    // none on screen.
    QQuickItem* first = nullptr;
    std::vector<QQuickItem*> stack{item};
    while (!stack.empty()) {
        QQuickItem* at = stack.back();
        stack.pop_back();
        // A null start comes from find_path when there is no window or an earlier name was not
        // found; the miss then carries through to the end of the path.
        if (at == nullptr) continue;
        if (at->objectName() == name) {
            if (on_screen(at)) return at;
            if (first == nullptr) first = at;
        }
        const QList<QQuickItem*> children = at->childItems();
        // Pushed in reverse so that the first child is popped first, which makes "first" mean
        // depth-first order in childItems().
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return first;
}

// An item by its path of object names, "a/b": b is looked for below the a that was found.
QQuickItem* find_path(const QString& path) {
    QQuickWindow* native = window_adapter();
    QQuickItem* item = native ? native->contentItem() : nullptr;
    // The search includes the starting item itself, so a repeated name can match the same item
    // twice. It never goes back to try another item of an earlier name.
    for (const QString& name : path.split(QLatin1Char('/'))) item = find_item(item, name);
    return item;
}

// The position is mapped to the scene while width and height are the item's own, so scaling does
// not show in them. The last number is isVisible() alone, a weaker test than on_screen.
QString geometry_of(QQuickItem* item) {
    const QPointF at = item->mapToScene(QPointF(0, 0));
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(at.x())
        .arg(at.y())
        .arg(item->width())
        .arg(item->height())
        .arg(item->isVisible() ? 1 : 0);
}

QString item_geometry(const QString& path) {
    QQuickItem* item = find_path(path);
    if (item == nullptr) return QStringLiteral("none\n");
    return geometry_of(item) + QLatin1Char('\n');
}

// A value by its dotted path from an item: each step reads a property of an object (a model
// row's roles too) or a field of a JavaScript object.
QVariant value_at(QObject* object, const QString& path) {
    // For "map.view_x" the first step reads the item's property map and the second reads view_x
    // from whatever that gave. A step that finds nothing leaves an invalid value, which ends up as
    // empty text and not as an error.
    QVariant value = QVariant::fromValue(object);
    for (const QString& step : path.split(QLatin1Char('.'))) {
        if (auto* o = value.value<QObject*>()) {
            value = o->property(step.toUtf8().constData());
        } else if (value.canConvert<QJSValue>() && value.value<QJSValue>().isObject()) {
            value = value.value<QJSValue>().property(step).toVariant();
        } else {
            value = value.toMap().value(step);
        }
    }
    return value;
}

QString all_items(const QString& request) {
    // Empty parts are skipped because a request without properties may still end in a space.
    QStringList props = request.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString name = props.isEmpty() ? QString() : props.takeFirst();
    QQuickWindow* native = window_adapter();
    QString out;
    std::vector<QQuickItem*> stack{native ? native->contentItem() : nullptr};
    while (!stack.empty()) {
        QQuickItem* at = stack.back();
        stack.pop_back();
        if (at == nullptr) continue;
        if (at->objectName() == name) {
            out += geometry_of(at);
            for (const QString& prop : props) out += QLatin1Char('\t') + escaped(value_at(at, prop).toString());
            out += QLatin1Char('\n');
        }
        // Children are popped from the back, so siblings are reported last first, unlike the order
        // find_item searches in. Items outside the view are reported too.
        for (QQuickItem* child : at->childItems()) stack.push_back(child);
    }
    return out;
}

// The ids the choose_exit handler was called with; recorded by a wrapper around it that is
// installed once the event loop runs, after the program has installed its handlers.
std::vector<qint64>& chosen_ids() {
    static std::vector<qint64> ids;
    return ids;
}

QString chosen() {
    QString out;
    for (const qint64 id : chosen_ids()) out += QString::number(id) + QLatin1Char('\n');
    return out;
}

void record_choices(MainWindow& window) {
    // Copied before the slot is overwritten, since the wrapper must call the earlier handler and
    // not itself.
    auto handler = window.callbacks().choose_exit;
    window.callbacks().choose_exit = [handler](qint64 id) {
        // Recorded before the handler runs, and also when there is none.
        chosen_ids().push_back(id);
        if (handler) handler(id);
    };
}

// The first frame of each screen, as the test reads it back with "frames"; taken just before
// the frame's scene is synchronised, so it holds what that frame shows.
QStringList& screen_frames() {
    static QStringList frames;
    return frames;
}

void record_screen_frames(MainWindow& window) {
    QQuickWindow* native = window_adapter();
    if (native == nullptr) return;
    // Shared state that the const lambda can still change. Starting at -1 lets screen 0 be
    // recorded as the first one.
    auto last_screen = std::make_shared<int>(-1);
    QObject::connect(native, &QQuickWindow::afterAnimating, &window, [&window, last_screen] {
        const int screen = static_cast<int>(window.current_screen());
        // Compares with the previous frame only, so going 0, 1, 0 records three lines.
        if (screen == *last_screen) return;
        *last_screen = screen;
        screen_frames() << QString::number(screen) + QLatin1Char('\t') + escaped(window.tunnel_title());
    });
}

QString frames() {
    QString out;
    for (const QString& frame : screen_frames()) out += frame + QLatin1Char('\n');
    return out;
}

QString item_text(const QString& path) {
    QQuickItem* item = find_path(path);
    if (item == nullptr) return QStringLiteral("none\n");
    // An item without a text property gives an empty line, which a caller can tell from "none".
    return escaped(item->property("text").toString()) + QLatin1Char('\n');
}

QString answer(MainWindow& window, const QString& request) {
    const QString verb = request.section(QLatin1Char(' '), 0, 0);
    // Everything after the first space, further spaces included: "all row exit_id" gives the
    // argument "row exit_id".
    const QString arg = request.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("dump")) return dump(window);
    if (verb == QLatin1String("item")) return item_geometry(arg);
    if (verb == QLatin1String("text")) return item_text(arg);
    if (verb == QLatin1String("all")) return all_items(arg);
    if (verb == QLatin1String("chosen")) return chosen();
    if (verb == QLatin1String("frames")) return frames();
    if (verb == QLatin1String("cursor")) {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? QString::number(c->shape()) + QLatin1Char('\n') : QStringLiteral("none\n");
    }
    if (verb == QLatin1String("window")) {
        QQuickWindow* native = window_adapter();
        return native ? QString::number(native->winId()) + QLatin1Char('\n') : QStringLiteral("none\n");
    }
    return QStringLiteral("error: unknown request\n");
}

}  // namespace

void install_window_probe(MainWindow& window) {
    const char* path = std::getenv("OSTREL_TEST_PROBE");
    if (path == nullptr) return;
    auto* server = new QLocalServer(&window);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // When listening fails the recorders are not installed either.
    if (!server->listen(QString::fromLocal8Bit(path))) return;
    QTimer::singleShot(0, &window, [&window] {
        record_choices(window);
        record_screen_frames(window);
    });
    QObject::connect(server, &QLocalServer::newConnection, server, [server, &window] {
        // One signal can stand for several waiting connections, so the queue is drained.
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &window] {
                // A line may arrive in pieces; readyRead fires again with the rest. A request
                // without a newline gets no answer.
                if (!socket->canReadLine()) return;
                const QString request = QString::fromUtf8(socket->readLine()).trimmed();
                socket->write(answer(window, request).toUtf8());
                // Closes only once the pending bytes are written, and the disconnected signal then
                // deletes the socket.
                socket->disconnectFromServer();
            });
        }
    });
}

}  // namespace ostrel
