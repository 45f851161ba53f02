// Qt Quick Test runner: the QML tests see the MainWindow facade as the singleton the UI uses,
// the module Ostrel.Ui, and a probe (module OstrelTest) that records what reached its handlers.
#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

#include "facade_probe.h"
#include "ui/main_window.h"
#include "ui/window_host.h"

namespace {

class Setup : public QObject {
    Q_OBJECT

public slots:
    // Runs once per test file, each with an engine of its own; the types are registered once.
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QString::fromLatin1(ostrel::QML_IMPORT_ROOT));
        if (registered_) return;
        registered_ = true;
        ostrel::register_embedded_fonts();
        qmlRegisterSingletonInstance("Ostrel", 1, 0, "MainWindow", &window_);
        qmlRegisterSingletonInstance("OstrelTest", 1, 0, "Probe", &probe_);
    }

private:
    ostrel::MainWindow window_;
    ostrel::test::FacadeProbe probe_{window_};
    bool registered_ = false;
};

}  // namespace

QUICK_TEST_MAIN_WITH_SETUP(ostrel_qml, Setup)

#include "qml_test_main.moc"
