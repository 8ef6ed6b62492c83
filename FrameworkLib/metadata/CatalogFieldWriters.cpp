#include "CatalogFieldWriters.h"

// Exiv2 0.27 declares its owning pointers as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cstdint>
#include <string>

namespace {

const char* const kWindowsRatingKey = "Xmp.MicrosoftPhoto.Rating";
const char* const kLabelKey = "Xmp.xmp.Label";
const char* const kPickFlagKey = "Xmp.brackenfoldlumivane.pickflag";
const char* const kCopyNameKey = "Xmp.brackenfoldlumivane.name";
const char* const kEditedCaptureTimeKey = "Xmp.brackenfoldlumivane.edited_capture_time";
const char* const kRenderParamsKey = "Xmp.brackenfoldlumivane.renderparams";
const char* const kContactInfoKey = "Xmp.iptc.CreatorContactInfo";
const char* const kContactEmailKey = "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiEmailWork";
const char* const kContactAddressKey = "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiAdrExtadr";

void setXmpText(Exiv2::XmpData& xmp, const char* key, const std::string& text)
{
    const Exiv2::XmpKey xmpKey(key);
    if (Exiv2::XmpProperties::propertyType(xmpKey) == Exiv2::langAlt) {
        Exiv2::LangAltValue value;
        value.value_["x-default"] = text;
        xmp[key].setValue(&value);
        return;
    }
    // Exiv2 gives a new datum the property's registered type (a list for
    // "Xmp.dc.creator"), so readers find the form they expect.
    Exiv2::XmpData::iterator it = xmp.findKey(xmpKey);
    if (it != xmp.end())
        xmp.erase(it);
    xmp[key] = text;
}

void setIptcText(Exiv2::IptcData& iptc, const char* key, const std::string& text)
{
    const Exiv2::IptcKey iptcKey(key);
    for (auto it = iptc.findKey(iptcKey); it != iptc.end(); it = iptc.findKey(iptcKey))
        iptc.erase(it);
    Exiv2::StringValue value(text);
    iptc.add(iptcKey, &value);
}

void setIptcShort(Exiv2::IptcData& iptc, const char* key, int number)
{
    const Exiv2::IptcKey iptcKey(key);
    for (auto it = iptc.findKey(iptcKey); it != iptc.end(); it = iptc.findKey(iptcKey))
        iptc.erase(it);
    Exiv2::UShortValue value;
    value.value_.push_back(uint16_t(number));
    iptc.add(iptcKey, &value);
}

// A field of the contact structure; the structure is made first when absent.
void setContactField(Exiv2::XmpData& xmp, const char* key, const std::string& text)
{
    if (xmp.findKey(Exiv2::XmpKey(kContactInfoKey)) == xmp.end()) {
        Exiv2::XmpTextValue structure;
        structure.setXmpStruct();
        xmp.add(Exiv2::XmpKey(kContactInfoKey), &structure);
    }
    xmp[key] = text;
}

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

void WriteStandardAttributeText(Exiv2::XmpData& xmp, Exiv2::ExifData& exif, Exiv2::IptcData& iptc,
                                StandardAttribute row, const QString& text)
{
    const StandardAttributeKeys& keys = StandardAttributeKeys::of(row);
    const std::string bytes = utf8(text);
    if (keys.xmp)
        setXmpText(xmp, keys.xmp, bytes);
    if (keys.exif)
        exif[keys.exif] = bytes;
    if (keys.iptc)
        setIptcText(iptc, keys.iptc, bytes);
}

void WriteStandardAttributeInt(Exiv2::XmpData& xmp, Exiv2::ExifData& exif, Exiv2::IptcData& iptc,
                               StandardAttribute row, int value)
{
    const StandardAttributeKeys& keys = StandardAttributeKeys::of(row);
    if (keys.xmp)
        xmp[keys.xmp] = std::to_string(value);
    if (keys.exif)
        exif[keys.exif] = int32_t(value);
    if (keys.iptc)
        setIptcShort(iptc, keys.iptc, value);
}

void WriteRating(Exiv2::XmpData& xmp, Exiv2::ExifData& exif, Exiv2::IptcData& iptc, int stars)
{
    WriteStandardAttributeInt(xmp, exif, iptc, SA_Rating, stars);
    xmp[kWindowsRatingKey] = std::to_string(stars * 20);
}

void WriteColorLabel(Exiv2::XmpData& xmp, const QString& label)
{
    xmp[kLabelKey] = utf8(label);
}

void WritePickFlag(Exiv2::XmpData& xmp, int flag)
{
    xmp[kPickFlagKey] = std::to_string(flag);
}

void WriteCopyName(Exiv2::XmpData& xmp, const QString& name)
{
    xmp[kCopyNameKey] = utf8(name);
}

void WriteEditedCaptureTime(Exiv2::XmpData& xmp, const QDateTime& time)
{
    if (time.isValid())
        xmp[kEditedCaptureTimeKey] = utf8(time.toString(Qt::ISODate));
}

void WriteCopyright(Exiv2::XmpData& xmp, Exiv2::ExifData& exif, Exiv2::IptcData& iptc, const QString& copyright)
{
    const std::string text = utf8(copyright);
    exif["Exif.Image.Copyright"] = text;
    setIptcText(iptc, "Iptc.Application2.Copyright", text);
    setXmpText(xmp, "Xmp.dc.rights", text);
    setXmpText(xmp, "Xmp.iptcExt.AOCopyrightNotice", text);
}

void WriteContactName(Exiv2::XmpData& xmp, Exiv2::ExifData& exif, Exiv2::IptcData& iptc, const QString& name)
{
    WriteStandardAttributeText(xmp, exif, iptc, SA_Creator, name);
    const std::string text = utf8(name);
    for (const char* key : {"Iptc.Application2.Source", "Iptc.Application2.Credit", "Iptc.Application2.Contact"})
        setIptcText(iptc, key, text);
}

void WriteContactEmail(Exiv2::XmpData& xmp, const QString& email)
{
    setContactField(xmp, kContactEmailKey, utf8(email));
}

void WriteContactAddress(Exiv2::XmpData& xmp, const QString& address)
{
    setContactField(xmp, kContactAddressKey, utf8(address));
}

void WriteRenderParams(Exiv2::XmpData& xmp, const QString& text)
{
    xmp[kRenderParamsKey] = utf8(text);
}

int NormaliseOrientation(int orientation)
{
    return orientation >= 1 && orientation <= 8 ? orientation : 0;
}
