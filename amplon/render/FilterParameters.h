#pragma once

#include <QMap>
#include <QVariant>

namespace amplon {

// A set of filter settings: values keyed by four-character codes read
// big-endian ("SSha" is 0x53536861).
using FilterParameters = QMap<int, QVariant>;

} // namespace amplon
