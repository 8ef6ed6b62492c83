#pragma once

#include <QMetaType>

// How the browser's list of items to scan first changes the reconciler's hot
// scans.
enum PrioritizeScanningHint : qint32 {
    ReplaceHotScans = 0,
    PrependHotScans = 1,
    AppendHotScans = 2,
    RemoveHotScans = 3,
};

Q_DECLARE_METATYPE(PrioritizeScanningHint)
