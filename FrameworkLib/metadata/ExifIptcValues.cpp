/*
 * Erases a key from Exif or IPTC data by searching afresh after each erase, since the erased
 * iterator is dead; an absent key leaves the container as it was.
 */
#include "ExifIptcValues.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

void EraseExifKey(Exiv2::ExifData& exif, const char* key)
{
    const Exiv2::ExifKey wanted(key);
    for (auto it = exif.findKey(wanted); it != exif.end(); it = exif.findKey(wanted))
        exif.erase(it);
}

void EraseIptcKey(Exiv2::IptcData& iptc, const char* key)
{
    const Exiv2::IptcKey wanted(key);
    for (auto it = iptc.findKey(wanted); it != iptc.end(); it = iptc.findKey(wanted))
        iptc.erase(it);
}
