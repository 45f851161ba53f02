#pragma once
// The logic's writes for the QML tests: exit ids, rows and the picker's counters made from
// test data, and the window brought back to its defaults between tests.

#include <QString>
#include <QVariantList>

#include "ui/main_window.h"

namespace ostrel::test {

// Brings every property the screens read back to its default and empties the models.
void reset_window(MainWindow& window);

// "" for no exit, else the decimal id.
void set_current_exit(MainWindow& window, const QString& id);
void set_pending_exit(MainWindow& window, const QString& id);

// exit_rows from objects with the ExitListItem fields (exit_id as decimal text; a flag is
// taken from the built-in flags when has_flag is true).
void set_exit_rows(MainWindow& window, const QVariantList& rows);

}  // namespace ostrel::test
