#pragma once

#include <QFileDevice>
#include <QFileInfo>
#include <QMetaType>

// One file that a file operation could not copy, move or write.
struct BatchCopyErrorInfo
{
    QFileInfo source;
    QFileInfo destination;
    QFileDevice::FileError error = QFileDevice::NoError;

    // Registers the type for queued connections (once per process).
    static void registerMetaType();
};

Q_DECLARE_METATYPE(BatchCopyErrorInfo)
