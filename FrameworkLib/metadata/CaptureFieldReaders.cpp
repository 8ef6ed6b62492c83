/*
 * Finds single capture values in opened Exif, XMP and IPTC data and hands them back through an
 * output argument with a found flag. The Exif readers walk a list of keys in order of precedence,
 * built once and then reused, and stop at the first key held. The XMP number readers go through
 * parseFiniteNumber and add their own range checks, while readMetadataField tries XMP, Exif and
 * IPTC in turn for one text. Nothing is kept between calls but the key lists.
 */
#include "CaptureFieldReaders.h"

#include "MetadataLookup.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cmath>
#include <vector>

namespace {

const char* const kOwnFocusDistance = "Xmp.brackenfoldlumivane.focusdistance";
const char* const kOwnBrightness = "Xmp.brackenfoldlumivane.brightness";
const char* const kOwnName = "Xmp.brackenfoldlumivane.name";

// The value of the first key the Exif data hold, or null when that key's
// value is empty (later keys are not tried then) or none is held.
const Exiv2::Exifdatum* firstFound(const Exiv2::ExifData& exif, const std::vector<Exiv2::ExifKey>& keys)
{
    if (exif.empty())
        return nullptr;
    for (const Exiv2::ExifKey& key : keys) {
        // A key's text follows from its tag and group; comparing those
        // finds findKey's datum without spelling out every datum's key.
        const uint16_t tag = key.tag();
        const int group = key.ifdId();
        for (const Exiv2::Exifdatum& datum : exif) {
            if (datum.tag() == tag && datum.ifdId() == group)
                return datum.size() != 0 && datum.count() > 0 ? &datum : nullptr;
        }
    }
    return nullptr;
}

std::vector<Exiv2::ExifKey> keysOf(std::initializer_list<const char*> names)
{
    std::vector<Exiv2::ExifKey> keys;
    for (const char* name : names) {
        // Each name has its own try, so an unknown one is left out and the rest keep their order.
        try {
            keys.emplace_back(name);
        } catch (const Exiv2::AnyError&) {
            // A maker-note group this Exiv2 build does not know.
        }
    }
    return keys;
}

const std::vector<Exiv2::ExifKey>& flashKeys()
{
    static const std::vector<Exiv2::ExifKey> keys = keysOf({"Exif.Photo.Flash", "Exif.Image.Flash"});
    return keys;
}

const std::vector<Exiv2::ExifKey>& focusDistanceKeys()
{
    // Order is precedence: a maker-note distance wins over the standard SubjectDistance tags at
    // the end.
    static const std::vector<Exiv2::ExifKey> keys = keysOf({
        "Exif.CanonFi.FocusDistanceLower", "Exif.MinoltaCsNew.FocusDistance", "Exif.Nikon1.FocusDistance",
        "Exif.Nikon3.FocusDistance", "Exif.NikonLd2.FocusDistance", "Exif.NikonLd3.FocusDistance",
        "Exif.Olympus.FocusDistance", "Exif.OlympusFi.FocusDistance", "Exif.Casio.ObjectDistance",
        "Exif.Casio2.ObjectDistance", "Exif.Photo.SubjectDistance", "Exif.Image.SubjectDistance",
    });
    return keys;
}

const std::vector<Exiv2::ExifKey>& brightnessKeys()
{
    // Here the standard tags come first, and the maker notes serve only where neither of those is
    // held.
    static const std::vector<Exiv2::ExifKey> keys = keysOf({
        "Exif.Photo.BrightnessValue", "Exif.Image.BrightnessValue", "Exif.MinoltaCsNew.Brightness",
        "Exif.NikonPc.Brightness", "Exif.Olympus.Brightness", "Exif.Sony1Cs.Brightness",
    });
    return keys;
}

bool readFirstFloat(const Exiv2::ExifData& exif, const std::vector<Exiv2::ExifKey>& keys, float& output)
{
    // Cleared first, so a false return leaves 0 and not the caller's old number.
    output = 0.0f;
    // Exiv2 may throw while the value is looked up or converted; that becomes false, with the
    // output back at 0.
    try {
        const Exiv2::Exifdatum* datum = firstFound(exif, keys);
        if (!datum)
            return false;
        const float value = datum->toFloat(0);
        if (!std::isfinite(value))
            return false;
        output = value;
        return true;
    } catch (...) {
        output = 0.0f;
        return false;
    }
}

bool readOwnFloat(const Exiv2::XmpData& xmp, const char* key, float& output)
{
    output = 0.0f;
    const Exiv2::Xmpdatum* datum = presentXmp(xmp, key);
    // The float is checked as well as the double: 1e300 is finite as a double but too large for a
    // float.
    double value = 0.0;
    // Text that is no number is refused rather than read as 0.
    if (!datum || !parseFiniteNumber(datumText(*datum), value) || !std::isfinite(float(value)))
        return false;
    output = float(value);
    return true;
}

// The finite numbers of the keys, in order; false at the first one missing
// or not a number.
bool readOwnNumbers(const Exiv2::XmpData& xmp, std::initializer_list<const char*> keys, std::vector<double>& numbers)
{
    // A first pass collects the data and a second converts them, so a missing key is noticed
    // before any text is parsed. On false, numbers may already hold the values ahead of the bad
    // one; callers use it only on true.
    std::vector<const Exiv2::Xmpdatum*> data;
    for (const char* key : keys) {
        const Exiv2::Xmpdatum* datum = presentXmp(xmp, key);
        if (!datum)
            return false;
        data.push_back(datum);
    }
    for (const Exiv2::Xmpdatum* datum : data) {
        double number = 0.0;
        if (!parseFiniteNumber(datumText(*datum), number))
            return false;
        numbers.push_back(number);
    }
    return true;
}

QString xmpFieldText(const Exiv2::Xmpdatum& datum)
{
    if (datum.typeId() == Exiv2::langAlt) {
        if (const auto* alternatives = dynamic_cast<const Exiv2::LangAltValue*>(&datum.value())) {
            // An alternative without "x-default" gives empty text, not another language's.
            const auto it = alternatives->value_.find("x-default");
            return it == alternatives->value_.end() ? QString() : QString::fromStdString(it->second);
        }
    }
    return datumText(datum);
}

} // namespace

bool readFlash(const Exiv2::ExifData& exif, int& flash)
{
    flash = 0;
    try {
        const Exiv2::Exifdatum* datum = firstFound(exif, flashKeys());
        if (!datum)
            return false;
        // The stored number is passed on whole, with its bits not interpreted.
        flash = int(datum->toLong(0));
        return true;
    } catch (...) {
        flash = 0;
        return false;
    }
}

bool readFocusDistance(const Exiv2::ExifData& exif, float& distance)
{
    return readFirstFloat(exif, focusDistanceKeys(), distance);
}

bool readBrightness(const Exiv2::ExifData& exif, float& brightness)
{
    return readFirstFloat(exif, brightnessKeys(), brightness);
}

bool readXmpFocusDistance(const Exiv2::XmpData& xmp, float& distance)
{
    return readOwnFloat(xmp, kOwnFocusDistance, distance);
}

bool readXmpBrightness(const Exiv2::XmpData& xmp, float& brightness)
{
    return readOwnFloat(xmp, kOwnBrightness, brightness);
}

bool readXmpName(const Exiv2::XmpData& xmp, QString& name)
{
    // The caller's name stays as it was when the key is absent, unlike the number readers, which
    // clear their output first.
    const Exiv2::Xmpdatum* datum = presentXmp(xmp, kOwnName);
    if (!datum)
        return false;
    name = datumText(*datum);
    return true;
}

bool readCamNeutral(const Exiv2::XmpData& xmp, CamNeutral& neutral)
{
    // Only the flag is cleared here; r, g and b keep what they held until all three numbers have
    // passed.
    neutral.set = false;
    std::vector<double> numbers;
    if (!readOwnNumbers(xmp,
                        {"Xmp.brackenfoldlumivane.CamNeutralR_", "Xmp.brackenfoldlumivane.CamNeutralG_",
                         "Xmp.brackenfoldlumivane.CamNeutralB_"},
                        numbers))
        return false;
    // readOwnNumbers returned true, so there are exactly three numbers and the indexes below are
    // in range.
    for (double number : numbers) {
        if (number <= 0.0)
            return false;
    }
    neutral.r = numbers[0];
    neutral.g = numbers[1];
    neutral.b = numbers[2];
    neutral.set = true;
    return true;
}

bool readWhiteXY(const Exiv2::XmpData& xmp, WhiteXY& white)
{
    white = WhiteXY();
    std::vector<double> numbers;
    if (!readOwnNumbers(xmp, {"Xmp.brackenfoldlumivane.WhiteX", "Xmp.brackenfoldlumivane.WhiteY"}, numbers))
        return false;
    for (double number : numbers) {
        // Both ends are excluded: 0.3127 passes, 0 and 1 do not.
        if (number <= 0.0 || number >= 1.0)
            return false;
    }
    white.x = numbers[0];
    white.y = numbers[1];
    white.set = true;
    return true;
}

bool readMetadataField(const Exiv2::XmpData& xmp, const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc,
                       StandardAttribute row, QString& text)
{
    const StandardAttributeKeys& keys = StandardAttributeKeys::of(row);
    // The first container that has the attribute ends the search, so an Exif or IPTC value that
    // differs from the XMP one goes unnoticed. Where none has it, text is left unchanged.
    if (const Exiv2::Xmpdatum* datum = presentXmp(xmp, keys.xmp)) {
        text = xmpFieldText(*datum);
        return true;
    }
    if (const Exiv2::Exifdatum* datum = presentExif(exif, keys.exif)) {
        text = datumText(*datum);
        return true;
    }
    if (const Exiv2::Iptcdatum* datum = presentIptc(iptc, keys.iptc)) {
        text = datumText(*datum);
        return true;
    }
    return false;
}
