#include "ExifKeyList.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

ExifKeyList::ExifKeyList(std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        try {
            const Exiv2::ExifKey parsed(key);
            tags_.push_back(Tag{parsed.tag(), parsed.ifdId()});
            keys_.push_back(parsed.key());
        } catch (...) {
        }
    }
}

Exiv2::ExifData::const_iterator ExifKeyList::find(const Exiv2::ExifData& exif) const
{
    // A key's text follows from its tag and group, so comparing those finds
    // the datum the key would; the lowest list position wins, and among
    // datums of one key the first.
    auto found = exif.end();
    size_t best = tags_.size();
    for (auto it = exif.begin(); it != exif.end() && best > 0; ++it) {
        const uint16_t tag = it->tag();
        const int ifd = it->ifdId();
        for (size_t i = 0; i < best; ++i) {
            if (tags_[i].tag == tag && tags_[i].ifd == ifd) {
                best = i;
                found = it;
                break;
            }
        }
    }
    return found;
}
