#pragma once

namespace Exiv2
{
class XmpData;
}

// The XMP a written file takes from its source and its sidecar describes
// the source's pixels: their size before the crop and the scaling, their
// orientation. Each such value it holds is made to describe the written
// pixels instead, which are upright; values it does not hold stay absent.
class WrittenImageXmp
{
public:
    static void describe(Exiv2::XmpData& xmp, int width, int height);
};
