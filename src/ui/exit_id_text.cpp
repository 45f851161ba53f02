#include "ui/exit_id_text.h"

#include <limits>

namespace ostrel {

QString exit_id_text(const std::optional<qint64>& id) { return id ? QString::number(*id) : QString(); }

std::optional<qint64> exit_id_from_text(const QString& text) {
    bool ok = false;
    const qint64 id = text.toLongLong(&ok, 10);
    // The round trip refuses what toLongLong would forgive: blanks, a plus sign, leading zeros.
    if (!ok || QString::number(id) != text) return std::nullopt;
    return id;
}

double exit_id_high(const std::optional<qint64>& id) {
    return id ? static_cast<double>(static_cast<qint32>(*id >> 32)) : std::numeric_limits<double>::quiet_NaN();
}

double exit_id_low(const std::optional<qint64>& id) {
    return id ? static_cast<double>(static_cast<qint32>(static_cast<quint32>(*id))) : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace ostrel
