// Qt Quick Test runner: the QML tests see the MainWindow facade as the singleton the UI uses,
// and a probe that records what reached its handlers.
#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

#include "facade_probe.h"
#include "ui/flag_image_provider.h"
#include "ui/main_window.h"

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImageProvider(QLatin1String(ostrel::FLAG_PROVIDER_NAME), new ostrel::FlagImageProvider);
        qmlRegisterSingletonInstance("Ostrel", 1, 0, "MainWindow", &window_);
        qmlRegisterSingletonInstance("OstrelTest", 1, 0, "Probe", &probe_);
    }

private:
    ostrel::MainWindow window_;
    ostrel::test::FacadeProbe probe_{window_};
};

QUICK_TEST_MAIN_WITH_SETUP(ostrel_qml, Setup)

#include "qml_test_main.moc"
