#include "ExifEasyAccess.h"

#include "ExifKeyList.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <iterator>
#include <sstream>

namespace ExifEasyAccess {

const ExifKeyList& orientationKeys()
{
    static const ExifKeyList keys{
        "Exif.Image.Orientation",       "Exif.Panasonic.Rotation", "Exif.MinoltaCs5D.Rotation",
        "Exif.MinoltaCs5D.Rotation2",   "Exif.MinoltaCs7D.Rotation", "Exif.Sony1MltCsA100.Rotation",
        "Exif.Sony1Cs.Rotation",        "Exif.Sony2Cs.Rotation",   "Exif.Sony1Cs2.Rotation",
        "Exif.Sony2Cs2.Rotation",
    };
    return keys;
}

const ExifKeyList& lensNameKeys()
{
    static const ExifKeyList keys{
        "Exif.CanonCs.LensType",      "Exif.Photo.LensModel",       "Exif.NikonLd1.LensIDNumber",
        "Exif.NikonLd2.LensIDNumber", "Exif.NikonLd3.LensIDNumber", "Exif.Pentax.LensType",
        "Exif.PentaxDng.LensType",    "Exif.Minolta.LensID",        "Exif.SonyMinolta.LensID",
        "Exif.Sony1.LensID",          "Exif.Sony2.LensID",          "Exif.OlympusEq.LensType",
        "Exif.Panasonic.LensType",    "Exif.Samsung2.LensType",
    };
    return keys;
}

const ExifKeyList& focalLengthKeys()
{
    static const ExifKeyList keys{
        "Exif.Photo.FocalLength",       "Exif.Image.FocalLength",    "Exif.Canon.FocalLength",
        "Exif.NikonLd2.FocalLength",    "Exif.NikonLd3.FocalLength", "Exif.MinoltaCsNew.FocalLength",
        "Exif.Pentax.FocalLength",      "Exif.PentaxDng.FocalLength", "Exif.Casio2.FocalLength",
    };
    return keys;
}

const ExifKeyList& exposureTimeKeys()
{
    static const ExifKeyList keys{"Exif.Photo.ExposureTime", "Exif.Image.ExposureTime", "Exif.Samsung2.ExposureTime"};
    return keys;
}

const ExifKeyList& fNumberKeys()
{
    static const ExifKeyList keys{"Exif.Photo.FNumber", "Exif.Image.FNumber", "Exif.Samsung2.FNumber"};
    return keys;
}

const ExifKeyList& serialNumberKeys()
{
    static const ExifKeyList keys{
        "Exif.Image.CameraSerialNumber", "Exif.Canon.SerialNumber",   "Exif.Nikon3.SerialNumber",
        "Exif.Nikon3.SerialNO",          "Exif.Fujifilm.SerialNumber", "Exif.Olympus.SerialNumber2",
        "Exif.Sigma.SerialNumber",
    };
    return keys;
}

const ExifKeyList& makeKeys()
{
    static const ExifKeyList keys{"Exif.Image.Make"};
    return keys;
}

const ExifKeyList& modelKeys()
{
    static const ExifKeyList keys{"Exif.Image.Model"};
    return keys;
}

Exiv2::ExifData::const_iterator orientation(const Exiv2::ExifData& exif) { return orientationKeys().find(exif); }
Exiv2::ExifData::const_iterator lensName(const Exiv2::ExifData& exif) { return lensNameKeys().find(exif); }
Exiv2::ExifData::const_iterator focalLength(const Exiv2::ExifData& exif) { return focalLengthKeys().find(exif); }
Exiv2::ExifData::const_iterator exposureTime(const Exiv2::ExifData& exif) { return exposureTimeKeys().find(exif); }
Exiv2::ExifData::const_iterator fNumber(const Exiv2::ExifData& exif) { return fNumberKeys().find(exif); }
Exiv2::ExifData::const_iterator serialNumber(const Exiv2::ExifData& exif) { return serialNumberKeys().find(exif); }
Exiv2::ExifData::const_iterator make(const Exiv2::ExifData& exif) { return makeKeys().find(exif); }
Exiv2::ExifData::const_iterator model(const Exiv2::ExifData& exif) { return modelKeys().find(exif); }

namespace {

// Whether the library's search for an ISO speed could find anything: every
// key it looks at is either a maker note's or one of the standard ISO and
// sensitivity tags. Its search parses each of its keys again on every call,
// which costs more than reading a small file; a file with neither (scans,
// exports, pictures without a camera) needs none of it.
bool mayHoldIsoSpeed(const Exiv2::ExifData& exif)
{
    static const int standardIfds[] = {
        Exiv2::ExifKey("Exif.Image.Make").ifdId(),        Exiv2::ExifKey("Exif.Photo.FNumber").ifdId(),
        Exiv2::ExifKey("Exif.GPSInfo.GPSVersionID").ifdId(), Exiv2::ExifKey("Exif.Iop.InteroperabilityIndex").ifdId(),
        Exiv2::ExifKey("Exif.Thumbnail.Compression").ifdId(),
    };
    // ISOSpeedRatings, SensitivityType, StandardOutputSensitivity,
    // RecommendedExposureIndex, ISOSpeed, the two ISO speed latitudes, and
    // the exposure index of Exif and of TIFF/EP.
    constexpr uint16_t isoTags[] = {0x8827, 0x8830, 0x8831, 0x8832, 0x8833, 0x8834, 0x8835, 0xa215, 0x9215};
    for (const Exiv2::Exifdatum& datum : exif) {
        const int ifd = datum.ifdId();
        if (std::find(std::begin(standardIfds), std::end(standardIfds), ifd) == std::end(standardIfds))
            return true;
        if (std::find(std::begin(isoTags), std::end(isoTags), datum.tag()) != std::end(isoTags))
            return true;
    }
    return false;
}

} // namespace

Exiv2::ExifData::const_iterator isoSpeed(const Exiv2::ExifData& exif)
{
    std::string printed;
    return isoSpeed(exif, printed);
}

Exiv2::ExifData::const_iterator isoSpeed(const Exiv2::ExifData& exif, std::string& printed)
{
    printed.clear();
    // The library takes the first key of its list that holds a value that
    // prints as a positive number, and looks further (at the sensitivity
    // tags) only when there is none or it is 65535. Its first key is the
    // standard one; a plain number there is its answer.
    static const ExifKeyList first{"Exif.Photo.ISOSpeedRatings"};
    const auto found = first.find(exif);
    if (found != exif.end()) {
        // The tag's own type prints as its first number; others through
        // the library's print.
        std::string text;
        if (found->typeId() == Exiv2::unsignedShort && found->count() >= 1) {
            text = std::to_string(found->toLong(0));
        } else {
            std::ostringstream stream;
            found->write(stream, &exif);
            text = stream.str();
        }
        bool digits = !text.empty() && text.size() <= 9;
        for (const char c : text)
            digits = digits && c >= '0' && c <= '9';
        if (digits) {
            const long value = std::stol(text);
            if (value > 0 && value != 65535) {
                printed = std::move(text);
                return found;
            }
        }
    }
    if (!mayHoldIsoSpeed(exif))
        return exif.end();
    return Exiv2::isoSpeed(exif);
}

} // namespace ExifEasyAccess
