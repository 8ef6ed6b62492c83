#pragma once

#include "MediaItemPropertyID.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// The program's own XMP vocabulary. Properties live in the namespace with
// the prefix "brackenfoldlumivane" (XMPLibInitContainer registers it), the
// fields of a virtual copy in the structure namespace "stVC". Every key here
// needs both registered before Exiv2 sees it.

// The content version of a complete sidecar written by this program.
constexpr long kOwnSidecarVersion = 20210901;

// The array of virtual copies, an ordered XMP array.
extern const char* const VirtualCopiesKey;
// Entry n of the array, n counted from 1 ("%1").
extern const char* const VirtualCopyItemKey;
// Field %2 of entry %1.
extern const char* const VirtualCopyFieldKey;

// Own property id -> its full XMP key ("Xmp.brackenfoldlumivane.name", ...).
// Process-wide constant.
const QHash<MediaItemPropertyID, QByteArray>& OwnPropertyKeys();
// The key of one own property; empty for ids without one.
QByteArray OwnPropertyKey(MediaItemPropertyID property);

// Property id -> the field name of a virtual-copy entry ("title", ...).
// Process-wide constant.
const QHash<MediaItemPropertyID, QString>& VirtualCopyFieldNames();

// The key of entry n.
QByteArray VirtualCopyEntryKey(int n);
// The key of the property's field of entry n; empty for properties that
// have no field.
QByteArray VirtualCopyPropertyKey(int n, MediaItemPropertyID property);
