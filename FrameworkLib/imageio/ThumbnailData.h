#pragma once

#include <QByteArray>
#include <QList>

// One exported thumbnail handed to a writer for embedding: its size and its JPEG file bytes.
struct ThumbnailData
{
    int width = 0;
    int height = 0;
    QByteArray jpegData;
};

using ThumbnailDataList = QList<ThumbnailData>;
