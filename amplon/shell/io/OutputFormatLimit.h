#pragma once

#include <QString>
#include <QtGlobal>

#include "Vector2.h"

namespace amplon {

// What an output file can hold, by its format: a JPEG at most 65,500 pixels
// a side (libjpeg's limit), a TIFF (classic, its samples in one strip) at
// most 4 GiB with its header, directory and carried metadata; any output at
// most 300,000 pixels a side. Asked before anything is rendered, by the
// dialog as a size is typed and by the batch for each image.
class OutputFormatLimit
{
public:
    static constexpr int kLargestJpegSide = 65500;
    // Room for a TIFF's header, directory and carried metadata (its profile
    // apart) before the rows.
    static constexpr qint64 kTiffHeadBytes = qint64(64) << 20;

    // Why a file of this suffix ("jpg", "tif", ...; any case) cannot hold an
    // RGB image of size with bytesPerSample (1 or 2) and the given profile
    // size; empty when it can.
    static QString Problem(QString const& suffix, Vector2<int> size, int bytesPerSample, qint64 profileBytes = 0);
    // "80,000 x 60,000 pixels", as the messages name a size.
    static QString SizeText(Vector2<int> size);
};

} // namespace amplon
