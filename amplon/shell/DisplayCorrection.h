#pragma once

#include <QByteArray>

#include "Image.h"

namespace amplon {

// The display correction of one image as it stood when taken: the image's
// profile and rendering intent and the screen's profile (sRGB where one is
// empty). Holds its own copies, so a preview pass applies it on a worker
// while the host moves on to another image.
class DisplayCorrection
{
public:
    DisplayCorrection(QByteArray imageProfile, QByteArray screenProfile, int renderingIntent);

    // Corrects pixels in place, or writes them as 32-bit BGRA (alpha 255)
    // to out32, pixels.Width() * 4 bytes a row. Any thread. CMYK pixels
    // (full scale less the ink, as in the host's plug-in data) go through
    // the image's CMYK profile (a standard one where it has none) and only
    // into out32.
    void apply(Image<unsigned char>& pixels, void* out32) const;

private:
    QByteArray imageIcc;
    QByteArray screenIcc;
    int intent;
};

} // namespace amplon
