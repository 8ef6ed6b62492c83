#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exif.hpp>
#pragma GCC diagnostic pop

#include <string>

class ExifKeyList;

// Exiv2's easy-access lookups, giving the datums the library's own functions
// of the same names give (their key lists, tested against the library), at a
// fraction of the cost: the library parses every key of its list anew on
// each call. They may throw as the library's do.
namespace ExifEasyAccess {

Exiv2::ExifData::const_iterator orientation(const Exiv2::ExifData& exif);
Exiv2::ExifData::const_iterator lensName(const Exiv2::ExifData& exif);
Exiv2::ExifData::const_iterator focalLength(const Exiv2::ExifData& exif);
Exiv2::ExifData::const_iterator exposureTime(const Exiv2::ExifData& exif);
Exiv2::ExifData::const_iterator fNumber(const Exiv2::ExifData& exif);
Exiv2::ExifData::const_iterator serialNumber(const Exiv2::ExifData& exif);
Exiv2::ExifData::const_iterator make(const Exiv2::ExifData& exif);
Exiv2::ExifData::const_iterator model(const Exiv2::ExifData& exif);
// The library's choice depends on the values too: the common case (a
// plain positive number in the first key of its list) is answered here,
// everything else by the library.
Exiv2::ExifData::const_iterator isoSpeed(const Exiv2::ExifData& exif);
// The same; when the common case answers, `printed` gets the datum's printed
// form, which that case has already made; otherwise it is left empty.
Exiv2::ExifData::const_iterator isoSpeed(const Exiv2::ExifData& exif, std::string& printed);

// The key lists, for the test against the library.
const ExifKeyList& orientationKeys();
const ExifKeyList& lensNameKeys();
const ExifKeyList& focalLengthKeys();
const ExifKeyList& exposureTimeKeys();
const ExifKeyList& fNumberKeys();
const ExifKeyList& serialNumberKeys();
const ExifKeyList& makeKeys();
const ExifKeyList& modelKeys();

} // namespace ExifEasyAccess
