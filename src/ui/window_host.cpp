/*
 * Builds the application's one window and keeps it, with its QML engine and facade, in a single
 * function-local static. Creation makes the facade, then the engine, then loads the element tree,
 * and stores the three only on success; destruction goes the other way. A scene graph failure
 * leaves its message here and ends the event loop.
 */
#include "ui/window_host.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

#include <memory>

#include "ui/flag_image_provider.h"
#include "ui/icon_font.h"
#include "ui/main_window.h"

namespace ostrel {
namespace {

struct WindowHost {
    // Declared before the engine, so that it is destroyed after it: members go in reverse order.
    std::unique_ptr<MainWindow> facade;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
    std::string graph_error;
};

WindowHost& host() {
    static WindowHost h;
    return h;
}

}  // namespace

void register_embedded_fonts() {
    for (const char* face : {":/fonts/Inter-Regular.otf", ":/fonts/Inter-SemiBold.otf", ":/fonts/Inter-Bold.otf",
                             ":/fonts/Inter-ExtraBold.otf"}) {
        QFontDatabase::addApplicationFont(QString::fromLatin1(face));
    }
    register_icon_font();
    QFont font(QStringLiteral("Inter"));
    QGuiApplication::setFont(font);
}

void add_image_providers(QQmlEngine& engine) {
    // The engine takes ownership of the provider.
    engine.addImageProvider(QLatin1String(FLAG_PROVIDER_NAME), new FlagImageProvider);
}

Result<MainWindow*> create_main_window() {
    WindowHost& h = host();
    if (h.facade) return h.facade.get();

    auto facade = std::make_unique<MainWindow>();
    MainWindow::set_qml_instance(facade.get());

    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QString::fromLatin1(QML_IMPORT_ROOT));
    add_image_providers(*engine);
    QStringList warnings;
    // The handler writes to a local list by reference, so it must be disconnected before this
    // function returns.
    QObject::connect(engine.get(), &QQmlEngine::warnings, [&warnings](const QList<QQmlError>& list) {
        for (const auto& e : list) warnings << e.toString();
    });
    // The type loader's thread reads the window's components while this thread registers the
    // fonts; load() then waits for the components, and creates the window with its fonts ready.
    const QUrl main_url(QString::fromLatin1(MAIN_QML_URL));
    const QQmlComponent read_ahead(engine.get(), main_url, QQmlComponent::Asynchronous);
    register_embedded_fonts();
    engine->load(main_url);
    QObject::disconnect(engine.get(), &QQmlEngine::warnings, nullptr, nullptr);

    QQuickWindow* window = nullptr;
    // The cast gives nullptr for a root object that is not a window, so that case fails like an
    // empty load.
    if (!engine->rootObjects().isEmpty()) window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    if (window == nullptr) {
        const QString why = warnings.isEmpty() ? QStringLiteral("the main window could not be created")
                                               : warnings.join(QStringLiteral("; "));
        return fail(why.toStdString());
    }
    // With no handler connected, Qt would itself terminate the application on such an error.
    QObject::connect(window, &QQuickWindow::sceneGraphError,
                     [](QQuickWindow::SceneGraphError, const QString& message) {
                         host().graph_error = message.toStdString();
                         QCoreApplication::exit(1);
                     });
    // Filled in only now, so a failed attempt leaves the host empty and a later call starts
    // afresh.
    h.window = window;
    h.engine = std::move(engine);
    h.facade = std::move(facade);
    return h.facade.get();
}

QQuickWindow* window_adapter() { return host().window; }

// The engine owns the root window, so the plain pointer is cleared before the engine deletes it.
// The facade goes last because the element tree is bound to it until the engine is gone. With
// nothing created, this does no harm.
void destroy_main_window() {
    WindowHost& h = host();
    h.window = nullptr;
    h.engine.reset();
    MainWindow::set_qml_instance(nullptr);
    h.facade.reset();
}

std::string scene_graph_error() { return host().graph_error; }

}  // namespace ostrel
