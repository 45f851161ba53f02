#pragma once
// Records, in order, the names of the MainWindow properties whose value changed, and the
// model operations, so tests can check write orders.

#include <string>
#include <vector>

#include "ui/main_window.h"

namespace ostrel::test {

struct PropertyRecorder {
    explicit PropertyRecorder(MainWindow& w) {
#define OSTREL_RECORD(Type, name, initial) \
    QObject::connect(&w, &MainWindow::name##_changed, [this] { changes.push_back(#name); });
        OSTREL_MAIN_WINDOW_PROPERTIES(OSTREL_RECORD)
#undef OSTREL_RECORD
        QObject::connect(&w, &MainWindow::kind_filter_changed, [this] { changes.push_back("kind_filter"); });
        watch_model(w.exit_rows_model(), "exit_rows");
        watch_model(w.map_nodes_model(), "map_nodes");
        watch_model(w.route_points_model(), "route_points");
    }

    std::vector<std::string> changes;

private:
    void watch_model(QAbstractListModel* model, const char* name) {
        const std::string n = name;
        QObject::connect(model, &QAbstractItemModel::rowsInserted, [this, n] { changes.push_back(n); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, [this, n] { changes.push_back(n); });
        QObject::connect(model, &QAbstractItemModel::dataChanged, [this, n] { changes.push_back(n); });
    }
};

}  // namespace ostrel::test
