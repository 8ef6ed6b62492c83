#pragma once

#include <functional>
#include <memory>

namespace Exiv2 {
class Image;
}

class CameraProfile;
class QString;

// The pixel size and stored orientation of an image, for the catalog. -1 for
// a side that could not be found out, orientation 0 when unknown.
struct ImageDimensions
{
    int width = -1;
    int height = -1;
    int orientation = 0;

    // Opens the image file's metadata, for a caller that holds the file
    // already; OpenExiv of the image path when empty.
    using OpenImageFile = std::function<std::unique_ptr<Exiv2::Image>()>;

    // From the program's own current sidecar when it records the size and is
    // fresh (saved at least a minute after the image), else from the image
    // file itself (ReadPixelSizeAndOrientation: DNG crops, raw default
    // crops with profile, the camera's profile or null). version is the
    // sidecar search's (-10: metadata is the image file). When a sidecar
    // names another camera than the image file, the image file's own
    // camera profile is taken. Never throws.
    static ImageDimensions read(const Exiv2::Image& metadata, int version, const QString& sidecarPath,
                                const QString& imagePath, const CameraProfile* profile,
                                const OpenImageFile& openImageFile = OpenImageFile());
};
