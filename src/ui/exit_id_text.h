#pragma once
// Exit ids on their way to and from QML. A JavaScript number holds integers exactly only up
// to 2^53, and the service's ids are any signed 64-bit value, so QML sees an id as its decimal
// text and hands that text back. "No exit" is the empty text, apart from every id.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace ostrel {

// The decimal text of an id ("-1", "9223372036854775807"); the empty text for no exit.
QString exit_id_text(const std::optional<qint64>& id);

// The id that a text names, exactly as exit_id_text writes it: an optional minus sign and
// digits without leading zeros, blanks or a plus sign, within the signed 64-bit range. Any
// other text, the empty one included, names no exit.
std::optional<qint64> exit_id_from_text(const QString& text);

// An id as its upper and lower 32 bits, each a signed int and so exact as a JavaScript
// number: a thousand map markers compare their ids with the map's by the two halves, without
// making an id text each. No exit has the halves NaN, which equal nothing.
double exit_id_high(const std::optional<qint64>& id);
double exit_id_low(const std::optional<qint64>& id);

}  // namespace ostrel
