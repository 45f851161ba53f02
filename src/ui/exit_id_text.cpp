#include "ui/exit_id_text.h"

namespace ostrel {

QString exit_id_text(const std::optional<qint64>& id) { return id ? QString::number(*id) : QString(); }

std::optional<qint64> exit_id_from_text(const QString& text) {
    bool ok = false;
    const qint64 id = text.toLongLong(&ok, 10);
    // The round trip refuses what toLongLong would forgive: blanks, a plus sign, leading zeros.
    if (!ok || QString::number(id) != text) return std::nullopt;
    return id;
}

}  // namespace ostrel
