#pragma once

#include <QFileDevice>
#include <QFileInfo>
#include <QMetaType>
#include <QString>

// One file that a file operation could not copy, move or write.
struct BatchCopyErrorInfo
{
    QFileInfo source;
    QFileInfo destination;
    QFileDevice::FileError error = QFileDevice::NoError;
    // The failing file's own reason (the system's words), when there is one.
    QString errorText;

    // Registers the type for queued connections (once per process).
    static void registerMetaType();
};

Q_DECLARE_METATYPE(BatchCopyErrorInfo)
