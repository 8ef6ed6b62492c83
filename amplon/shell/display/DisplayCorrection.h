#pragma once

#include <QByteArray>

#include "Image.h"

#include <mutex>

namespace amplon {

// The display correction of one image as it stood when taken: the image's
// profile and rendering intent and the screen's profile (sRGB where one is
// empty). Holds its own copies, so a preview pass applies it on a worker
// while the host moves on to another image.
class DisplayCorrection
{
public:
    DisplayCorrection(QByteArray imageProfile, QByteArray screenProfile, int renderingIntent);
    ~DisplayCorrection();
    DisplayCorrection(DisplayCorrection const&) = delete;
    DisplayCorrection& operator=(DisplayCorrection const&) = delete;

    // True when made from these profiles and this intent.
    bool correctsAs(QByteArray const& imageProfile, QByteArray const& screenProfile, int renderingIntent) const;

    // Corrects pixels in place, or writes them as 32-bit BGRA (alpha 255)
    // to out32, pixels.Width() * 4 bytes a row. Any thread. CMYK pixels
    // (full scale less the ink, as in the host's plug-in data) go through
    // the image's CMYK profile (a standard one where it has none) and only
    // into out32.
    void apply(Image<unsigned char>& pixels, void* out32) const;

private:
    // The Little CMS transform for one kind of pixels and output, made on
    // first use and kept: opening both profiles costs far more than a tile.
    struct Transform
    {
        bool made = false;
        void* handle = nullptr;
        bool grey = false;
    };
    Transform const& transformFor(bool cmyk, bool into32) const;

    QByteArray imageIcc;
    QByteArray screenIcc;
    int intent;
    mutable std::mutex transformsLock;
    // Indexed by cmyk * 2 + into32.
    mutable Transform transforms[4];
};

} // namespace amplon
