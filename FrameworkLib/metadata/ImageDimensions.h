#pragma once

#include <QSize>

#include <functional>
#include <memory>

namespace Exiv2 {
class Image;
}

class QString;

// The pixel size and stored orientation of an image, for the catalog. -1 for
// a side that could not be found out, orientation 0 when unknown.
struct ImageDimensions
{
    int width = -1;
    int height = -1;
    int orientation = 0;

    // What a caller that has the image file open already hands over, so
    // that the file is not opened again.
    struct ImageFile
    {
        // Opens the image file's metadata; OpenExiv of the image path when empty.
        std::function<std::unique_ptr<Exiv2::Image>()> open;
        // The image's size as its header stores it; the image reader is
        // asked when this is not valid.
        QSize headerSize;
    };

    // From the program's own current sidecar when it records the size and is
    // fresh (saved at least a minute after the image), else from the image
    // file itself. version is the sidecar search's (-10: metadata is the
    // image file). Never throws.
    static ImageDimensions read(const Exiv2::Image& metadata, int version, const QString& sidecarPath,
                                const QString& imagePath, const ImageFile& imageFile = ImageFile());
};
