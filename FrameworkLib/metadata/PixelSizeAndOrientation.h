#pragma once

#include <QString>

class BFXmpPathInfo;
class CameraProfile;

namespace Exiv2 {
class Image;
}

// The displayed pixel size and the Exif orientation of a media file: -1 for
// a side that could not be determined, 0 for an unknown orientation.
struct PixelSizeAndOrientation
{
    int width = -1;
    int height = -1;
    int orientation = 0;
};

// From an image opened with Exiv2 (metadata read) for the media file at
// mediaPath: the pixel size, DNG final or default-crop sizes, the raw
// display size of camera raw files (whose orientation the raw decoder
// gives) and the XMP size of videos. profile is the camera's profile or
// null. Never throws: on an error it gives what it found until then.
PixelSizeAndOrientation ReadPixelSizeAndOrientation(const Exiv2::Image& image, const QString& mediaPath,
                                                    const CameraProfile* profile);

// Whether a sidecar is too old to trust for the size of its media file: it
// was written less than 60 whole seconds after the media file last changed.
// False with no sidecar (an empty path); true when either time cannot be read.
bool IsSidecarStale(const QString& sidecarPath, const QString& mediaPath);
// The same for the sidecar the path information found (none: false).
bool IsSidecarStale(const BFXmpPathInfo& info);
