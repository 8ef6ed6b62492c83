/*
 * Deletes the virtual-copy entries from XMP data held in memory; the container handed back is the
 * image's own.
 */
#include "RemoveVirtualCopies.h"

#include <exiv2/exiv2.hpp>

#include <string>

void RemoveVirtualCopies(Exiv2::XmpData& xmp)
{
    // The array itself and every entry "...virtualcopies[n]" with its fields.
    static const std::string array = "Xmp.brackenfoldlumivane.virtualcopies";
    for (auto it = xmp.begin(); it != xmp.end();) {
        const std::string key = it->key();
        // The character after the prefix must be "[", so a longer property name that merely starts
        // the same is kept.
        const bool inArray = key.compare(0, array.size(), array) == 0 &&
                             (key.size() == array.size() || key[array.size()] == '[');
        if (inArray)
            it = xmp.erase(it);
        else
            ++it;
    }
}

Exiv2::XmpData& XmpDataOf(Exiv2::Image& image, bool withoutVirtualCopies)
{
    Exiv2::XmpData& xmp = image.xmpData();
    if (withoutVirtualCopies)
        RemoveVirtualCopies(xmp);
    return xmp;
}
