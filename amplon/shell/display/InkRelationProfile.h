#pragma once

#include <QByteArray>

namespace amplon {

// A CMYK profile of the plain ink relation the host's colour conversion
// uses, red = (1 - s cyan)(1 - s black), likewise green and blue, read as
// sRGB: a CMYK-to-Lab table. At strength 1 it is the standard profile for
// CMYK files without one; empty when Little CMS cannot make it.
class InkRelationProfile
{
public:
    static QByteArray Make(double strength);
};

} // namespace amplon
