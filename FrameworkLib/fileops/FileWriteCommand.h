#pragma once

#include <QFileDevice>
#include <QString>

// One step of a copy handed from the copy thread to its writer and back.
struct FileWriteCommand
{
    enum Type { Open = 1, Write = 2, Commit = 3, Stop = 4, Discard = 5 };

    int type = Open;
    // Open: the destination.
    QString path;
    // Write: the block and the bytes in it.
    const char* data = nullptr;
    int length = 0;
    // Set by the writer when this or an earlier step of the copy failed.
    int error = QFileDevice::NoError;
};
