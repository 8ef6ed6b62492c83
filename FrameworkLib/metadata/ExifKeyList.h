#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exif.hpp>
#pragma GCC diagnostic pop

// An ordered list of Exif keys whose first present key is wanted, found as
// Exiv2's easy-access functions find theirs (the first key of the list that
// the metadata holds, its first datum), but with the keys parsed once and
// the metadata walked once rather than once per key: parsing a key text
// looks it up in Exiv2's tag tables, which costs more than a whole read of a
// small file. A key that does not parse is left out.
class ExifKeyList
{
public:
    explicit ExifKeyList(std::initializer_list<const char*> keys);

    // The datum found; exif.end() when the metadata holds none of the keys.
    Exiv2::ExifData::const_iterator find(const Exiv2::ExifData& exif) const;
    // The keys as parsed, in order.
    const std::vector<std::string>& keys() const { return keys_; }

private:
    struct Tag
    {
        uint16_t tag = 0;
        int ifd = 0;
    };

    std::vector<Tag> tags_;
    std::vector<std::string> keys_;
};
