#pragma once

struct ImageMediaItemMetadata;

namespace Exiv2 {
class ExifData;
class IptcData;
class XmpData;
}

// A capture time the user changed, in every place of written metadata that
// holds a photograph's capture: Exif's DateTimeOriginal with its sub-second
// and offset tags, XMP's exif:DateTimeOriginal and photoshop:DateCreated,
// IPTC's date and time created, on the camera's clock (CaptureClockText).
// Run after the file's own dates are in place (CaptureDateTexts), which are
// the capture as long as the user did not change it. Exiv2 errors reach the
// caller.
class UserCaptureTime
{
public:
    static void apply(Exiv2::ExifData& exif, Exiv2::XmpData& xmp, Exiv2::IptcData& iptc,
                      const ImageMediaItemMetadata& values);
};
