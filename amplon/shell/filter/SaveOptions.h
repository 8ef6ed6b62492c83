#pragma once

#include <QString>

namespace amplon {

// How a standalone run saves its results: beside the original under a name
// suffix (the default), or over the original when the user asked for that
// and confirmed it; JPEG at the user's quality.
struct SaveOptions
{
    bool replaceOriginal = false;
    QString nameSuffix = QStringLiteral("_enlarged");
    // libjpeg's scale, 1 .. 100.
    int jpegQuality = 90;
};

} // namespace amplon
