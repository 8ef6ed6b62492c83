#pragma once

namespace Exiv2
{
class XmpData;
}

// The XMP a written file takes from its source and its sidecar describes
// the source's pixels: their size before the crop and the scaling, their
// orientation, and how the source stores its samples. Each size and
// orientation it holds is made to describe the written pixels instead,
// which are upright; values it does not hold stay absent. The storage
// values are left out: the written file's own tags give its layout.
class WrittenImageXmp
{
public:
    static void describe(Exiv2::XmpData& xmp, int width, int height);
    // The written file's resolution, in pixels per unit (unit 2 inch, 3
    // centimetre), in place of any the source's XMP holds.
    static void describeResolution(Exiv2::XmpData& xmp, int resolution, int unit);
};
