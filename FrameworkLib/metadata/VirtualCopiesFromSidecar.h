#pragma once

#include "MediaList.h"

#include <QString>

namespace Exiv2 {
class XmpData;
}

// The catalog's name of a stored colour label ("red", "RED" give "Red"): one
// of Red, Yellow, Green, Blue and Purple, else a null text (no label). No
// trimming: a label with blanks around it is no label.
QString normalizedColorLabel(const QString& label);

// The virtual copies a sidecar stores for master, each a new copy of the
// master's file with a default edit and the stored fields that are present
// and fit: texts, label, pick flag (0..2, else 0), rating (0..5, clamped),
// edited capture time, edit, orientation and keywords. Entries are counted
// from 1 up to the first missing one, at most 1000 of them, and all copies
// together bring at most 10000 virtual paths; the copy stored last comes
// first.
MediaList readVirtualCopies(const Exiv2::XmpData& xmp, const MediaItemPtr& master);
