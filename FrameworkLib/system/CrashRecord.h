#pragma once

#include <QDateTime>
#include <QString>

// One entry of the crash history, as the crash history dialog lists it.
struct CrashRecord {
    // The number the crash-collection service gave the report; empty when
    // it has none (reports here are never sent, so usually empty).
    QString referenceNumber;
    QDateTime crashTime;
    // Invalid when the report was never uploaded.
    QDateTime uploadTime;
};
