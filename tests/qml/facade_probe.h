#pragma once
// What the QML tests need of C++ beyond the facade itself: the handlers record what reached
// them, and the logic's writes (ids, rows) are made from test data.

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include "ui/main_window.h"

namespace ostrel::test {

class FacadeProbe : public QObject {
    Q_OBJECT
    // Each id the choose_exit handler received, as decimal text, in order.
    Q_PROPERTY(QStringList chosen READ chosen NOTIFY recorded)
    // Every other callback as "name" or "name:argument", in order.
    Q_PROPERTY(QStringList calls READ calls NOTIFY recorded)

public:
    explicit FacadeProbe(MainWindow& window);

    QStringList chosen() const { return chosen_; }
    QStringList calls() const { return calls_; }

    // Forgets what was recorded and brings the window back to its defaults.
    Q_INVOKABLE void reset();
    // Ids as the logic writes them: "" for no exit, else the decimal id.
    Q_INVOKABLE void set_current_exit(const QString& id);
    Q_INVOKABLE void set_pending_exit(const QString& id);
    // Rows of exit_rows from objects with the ExitListItem fields (exit_id as decimal text).
    Q_INVOKABLE void set_exit_rows(const QVariantList& rows);
    Q_INVOKABLE void set_kind_filter(int kind);

signals:
    void recorded();

private:
    void record(const QString& call);

    MainWindow& window_;
    QStringList chosen_;
    QStringList calls_;
};

}  // namespace ostrel::test
