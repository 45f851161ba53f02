#pragma once

namespace ostrel {

// Writes a property's value; false when it already held it (nothing to notify).
template <class T>
bool assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace ostrel
