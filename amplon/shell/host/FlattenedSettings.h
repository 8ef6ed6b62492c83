#pragma once

#include <QByteArray>
#include <QString>

#include "FilterParameters.h"

namespace amplon {

// Filter settings as the plug-in keeps them: entries of a 9-byte header (key,
// payload size, type: 0 text, 1 double, 2 int32, 3 bool) and their payload,
// little-endian, in ascending key order. The peer's bytes are checked before
// any is believed.
class FlattenedSettings
{
public:
    // Values of other types are left out.
    static QByteArray Write(FilterParameters const& parameters);
    // False (with the reason) for an entry whose size is negative, runs past
    // the end, or does not fit its type; parameters is then untouched.
    // Entries of an unknown type are skipped whole.
    static bool Read(QByteArray const& bytes, FilterParameters& parameters, QString& why);
};

} // namespace amplon
