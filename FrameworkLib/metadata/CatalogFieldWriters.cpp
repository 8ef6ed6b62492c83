#include "CatalogFieldWriters.h"

#include "CaptureClockText.h"
#include "ImageMediaItem.h"
#include "MediaItem.h"
#include "OwnPropertyKeys.h"
#include "RemoveVirtualCopies.h"
#include "VirtualCopyFields.h"
#include "XmpValues.h"

// Exiv2 0.27 declares its owning pointers as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QSet>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>

namespace {

const char* const kWindowsRatingKey = "Xmp.MicrosoftPhoto.Rating";
const char* const kLabelKey = "Xmp.xmp.Label";
const char* const kPickFlagKey = "Xmp.brackenfoldlumivane.pickflag";
const char* const kCopyNameKey = "Xmp.brackenfoldlumivane.name";
const char* const kEditedCaptureTimeKey = "Xmp.brackenfoldlumivane.edited_capture_time";
const char* const kRenderParamsKey = "Xmp.brackenfoldlumivane.renderparams";
const char* const kRenderParamsHistoryKey = "Xmp.brackenfoldlumivane.renderparamshistory";
const char* const kLensKey = "Xmp.brackenfoldlumivane.lens";
const char* const kCameraSerialKey = "Xmp.brackenfoldlumivane.camera_serial";
const char* const kCaptureTimeKey = "Xmp.brackenfoldlumivane.capture_time";
// This key and those for brightness, white point, camera neutral and copy name are spelled again
// in CaptureFieldReaders.cpp, which reads them back; change both together.
const char* const kFocusDistanceKey = "Xmp.brackenfoldlumivane.focusdistance";
const char* const kBrightnessKey = "Xmp.brackenfoldlumivane.brightness";
const char* const kWhiteXKey = "Xmp.brackenfoldlumivane.WhiteX";
const char* const kWhiteYKey = "Xmp.brackenfoldlumivane.WhiteY";
const char* const kCamNeutralKeys[3] = {"Xmp.brackenfoldlumivane.CamNeutralR_", "Xmp.brackenfoldlumivane.CamNeutralG_",
                                        "Xmp.brackenfoldlumivane.CamNeutralB_"};
const char* const kVirtualPathsKey = "Xmp.brackenfoldlumivane.virtualpaths";
const char* const kHierarchicalSubjectKey = "Xmp.lr.hierarchicalSubject";
const char* const kIptcKeywordsKey = "Iptc.Application2.Keywords";
const char* const kContactInfoKey = "Xmp.iptc.CreatorContactInfo";
const char* const kContactEmailKey = "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiEmailWork";
const char* const kContactAddressKey = "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiAdrExtadr";

void setXmpText(Exiv2::XmpData& xmp, const char* key, const std::string& text)
{
    const Exiv2::XmpKey xmpKey(key);
    if (Exiv2::XmpProperties::propertyType(xmpKey) == Exiv2::langAlt) {
        // The new value replaces the whole alternative, so texts in other languages go with the
        // old one.
        Exiv2::LangAltValue value;
        value.value_["x-default"] = text;
        xmp[key].setValue(&value);
        return;
    }
    // Exiv2 gives a new datum the property's registered type (a list for
    // "Xmp.dc.creator"), so readers find the form they expect.
    Exiv2::XmpData::iterator it = xmp.findKey(xmpKey);
    // Assigning to a datum already there would keep its type, and a list would gain an entry
    // instead of being replaced.
    if (it != xmp.end())
        xmp.erase(it);
    xmp[key] = text;
}

void setIptcText(Exiv2::IptcData& iptc, const char* key, const std::string& text)
{
    const Exiv2::IptcKey iptcKey(key);
    // A data set may occur several times, so the search is repeated, afresh after each erase,
    // until none is left. Otherwise old entries would stay beside the new one, or add would refuse
    // it where the data set is not repeatable.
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
    // Kept in 16 bits: 0 to 65535 go in unchanged, anything else wraps.
    value.value_.push_back(uint16_t(number));
    iptc.add(iptcKey, &value);
}

// A field of the contact structure; the structure is made first when absent.
void setContactField(Exiv2::XmpData& xmp, const char* key, const std::string& text)
{
    // An existing structure is left as it is, so writing the e-mail keeps the address written
    // before it, and the other way round.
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

void setOrEraseTime(Exiv2::XmpData& xmp, const char* key, const QDateTime& time, const QVariant& offset)
{
    // An invalid time removes the key, so an old time does not outlive its removal from the
    // catalog.
    if (time.isValid())
        ReplaceXmpText(xmp, key, utf8(CaptureClockText::of(time, offset)));
    else
        EraseXmpKey(xmp, key);
}

// Seventeen significant digits: the double reads back unchanged.
std::string exactText(double value)
{
    return utf8(QString::number(value, 'g', 17));
}

void writeCopy(Exiv2::XmpData& xmp, int n, const MediaItem& copy)
{
    // A copy that is not an image gets default metadata for its texts, while label, pick flag,
    // stars and paths still come from the item itself.
    const auto* image = dynamic_cast<const ImageMediaItem*>(&copy);
    const ImageMediaItemMetadata values = image ? image->metadata() : ImageMediaItemMetadata();
    SetVirtualCopyString(xmp, n, MPR_Name, utf8(values.name));
    SetVirtualCopyString(xmp, n, MPR_Title, utf8(values.title));
    SetVirtualCopyString(xmp, n, MPR_Description, utf8(values.description));
    SetVirtualCopyLabel(xmp, n, copy.colorLabel());
    SetVirtualCopyInt(xmp, n, MPR_PickFlag, copy.pickFlag());
    SetVirtualCopyInt(xmp, n, MPR_StarRating, copy.starRating());
    // A missing offset is passed as an invalid QVariant, not as 0, since 0 would mean a clock at
    // UTC.
    SetVirtualCopyEditedCaptureTime(xmp, n, values.editedCaptureTime,
                                    values.hasCaptureOffset ? QVariant(values.captureOffset) : QVariant());
    SetVirtualCopyString(xmp, n, MPR_CopyrightString, utf8(values.copyright));
    SetVirtualCopyString(xmp, n, MPR_ContactName, utf8(values.contactName));
    SetVirtualCopyString(xmp, n, MPR_ContactAddress, utf8(values.contactAddress));
    SetVirtualCopyString(xmp, n, MPR_ContactEMail, utf8(values.contactEmail));
    if (image) {
        // One serialize call supplies both texts, so parameters and history belong to the same
        // record.
        const MediaParamsHistoryRecord record = image->history().serialize(false);
        SetVirtualCopyString(xmp, n, MPR_RenderParams, utf8(record.params));
        SetVirtualCopyString(xmp, n, MPR_EditHistory, record.history.toStdString());
        SetVirtualCopyInt(xmp, n, MPR_Orientation, image->orientation());
    }
    SetVirtualCopyVirtualPaths(xmp, n, copy.virtualPaths());
}

} // namespace

void WriteStandardAttributeText(Exiv2::XmpData& xmp, Exiv2::ExifData& exif, Exiv2::IptcData& iptc,
                                StandardAttribute row, const QString& text)
{
    const StandardAttributeKeys& keys = StandardAttributeKeys::of(row);
    const std::string bytes = utf8(text);
    // A row need not have a key in each container; a null key means that container is left alone.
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
    // No label means no key, rather than a key with empty text.
    if (label.isEmpty())
        EraseXmpKey(xmp, kLabelKey);
    else
        ReplaceXmpText(xmp, kLabelKey, utf8(label));
}

void WritePickFlag(Exiv2::XmpData& xmp, int flag)
{
    xmp[kPickFlagKey] = std::to_string(flag);
}

void WriteCopyName(Exiv2::XmpData& xmp, const QString& name)
{
    xmp[kCopyNameKey] = utf8(name);
}

void WriteEditedCaptureTime(Exiv2::XmpData& xmp, const QDateTime& time, const QVariant& offset)
{
    setOrEraseTime(xmp, kEditedCaptureTimeKey, time, offset);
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
    // This overwrites the IPTC contact as well, so a contact that differs from the name must be
    // written afterwards with WriteIptcContact.
    for (const char* key : {"Iptc.Application2.Source", "Iptc.Application2.Credit", "Iptc.Application2.Contact"})
        setIptcText(iptc, key, text);
}

void WriteIptcContact(Exiv2::IptcData& iptc, const QString& contact)
{
    setIptcText(iptc, "Iptc.Application2.Contact", utf8(contact));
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

void WriteRenderParamsHistory(Exiv2::XmpData& xmp, const QByteArray& history)
{
    ReplaceXmpText(xmp, kRenderParamsHistoryKey, history.toStdString());
}

void setXmpLensName(Exiv2::XmpData& xmp, const QString& lens)
{
    ReplaceXmpText(xmp, kLensKey, utf8(lens));
}

void setXmpCameraSerial(Exiv2::XmpData& xmp, const QString& serial)
{
    ReplaceXmpText(xmp, kCameraSerialKey, utf8(serial));
}

void setXmpCaptureTime(Exiv2::XmpData& xmp, const QDateTime& time, const QVariant& offset)
{
    setOrEraseTime(xmp, kCaptureTimeKey, time, offset);
}

void setXmpFocusDistance(Exiv2::XmpData& xmp, float distance)
{
    setXmpFloat(xmp, kFocusDistanceKey, distance);
}

void setXmpBrightness(Exiv2::XmpData& xmp, float brightness)
{
    setXmpFloat(xmp, kBrightnessKey, brightness);
}

void setXmpFloat(Exiv2::XmpData& xmp, const char* key, float value)
{
    // Infinity or NaN removes the key; readXmpFocusDistance and readXmpBrightness would refuse
    // such a number anyway.
    if (!std::isfinite(value)) {
        EraseXmpKey(xmp, key);
        return;
    }
    std::ostringstream text;
    // A new stream takes the global locale, which could write a decimal comma. The default
    // precision holds six significant digits, so 1.23456789 is stored as "1.23457".
    text.imbue(std::locale::classic());
    text << value;
    ReplaceXmpText(xmp, key, text.str());
}

void setWhitePoint(Exiv2::XmpData& xmp, double x, double y, bool set)
{
    // Both keys go before any check, so an unset or non-finite point leaves nothing of the old
    // one. The range is not checked here: readWhiteXY refuses numbers outside (0, 1) when it reads
    // them back.
    EraseXmpKey(xmp, kWhiteXKey);
    EraseXmpKey(xmp, kWhiteYKey);
    if (!set || !std::isfinite(x) || !std::isfinite(y))
        return;
    ReplaceXmpText(xmp, kWhiteXKey, exactText(x));
    ReplaceXmpText(xmp, kWhiteYKey, exactText(y));
}

void setCameraNeutral(Exiv2::XmpData& xmp, double red, double green, double blue, bool set)
{
    // As with the white point, the old three go first, and a single non-finite channel stops all
    // three, because readCamNeutral needs the complete set.
    for (const char* key : kCamNeutralKeys)
        EraseXmpKey(xmp, key);
    const double values[3] = {red, green, blue};
    if (!set || !std::isfinite(red) || !std::isfinite(green) || !std::isfinite(blue))
        return;
    for (int i = 0; i < 3; ++i)
        ReplaceXmpText(xmp, kCamNeutralKeys[i], exactText(values[i]));
}

void setKeywords(Exiv2::IptcData& iptc, Exiv2::XmpData& xmp, const VirtualPaths& paths)
{
    const Exiv2::IptcKey keywordKey(kIptcKeywordsKey);
    for (auto it = iptc.findKey(keywordKey); it != iptc.end(); it = iptc.findKey(keywordKey))
        iptc.erase(it);
    EraseXmpKey(xmp, "Xmp.dc.subject");

    QStringList encoded;
    QStringList hierarchy;
    QSet<QString> leaves;
    // Each path goes into the program's own list, whatever its scheme. Only keyword paths with
    // fragments go further: Places, Italy, Rome gives the hierarchy "Places|Italy|Rome" and the
    // leaf "Rome".
    for (const VirtualPath& path : paths.toSet()) {
        encoded.append(path.toString());
        const VirtualPath::Fragments fragments = path.fragments();
        if (path.schemeType() != VirtualPath::KeywordScheme || fragments.isEmpty())
            continue;
        hierarchy.append(fragments.join(QLatin1Char('|')));
        // A set, so two paths that end in the same word give one IPTC keyword; their order is not
        // fixed.
        leaves.insert(fragments.last());
    }
    for (const QString& leaf : leaves) {
        Exiv2::StringValue value(utf8(leaf));
        iptc.add(keywordKey, &value);
    }
    ReplaceXmpBag(xmp, kVirtualPathsKey, encoded);
    ReplaceXmpBag(xmp, kHierarchicalSubjectKey, hierarchy);
}

void RemoveOtherKeywordLists(Exiv2::XmpData& xmp)
{
    static const std::string kLists[] = {"Xmp.MicrosoftPhoto.LastKeywordXMP", "Xmp.MicrosoftPhoto.LastKeywordIPTC",
                                         "Xmp.digiKam.TagsList", "Xmp.mediapro.CatalogSets", "Xmp.acdsee.categories",
                                         "Xmp.mwg-kw.Keywords"};
    for (auto it = xmp.begin(); it != xmp.end();) {
        const std::string& name = it->key();
        bool listed = false;
        // A list is matched by its own key and by the keys below it: "Xmp.mwg-kw.Keywords[1]" goes
        // too, but a longer name such as "Xmp.mwg-kw.KeywordsOld" stays, since its next character
        // is neither "[" nor "/".
        for (const std::string& list : kLists)
            listed = listed || name == list ||
                     (name.size() > list.size() && name.compare(0, list.size(), list) == 0 &&
                      (name[list.size()] == '[' || name[list.size()] == '/'));
        it = listed ? xmp.erase(it) : std::next(it);
    }
}

void setVirtualCopies(Exiv2::XmpData& xmp, const MediaList& copies)
{
    // Old copies go first even when the new list is empty; that is how the last copy disappears
    // from the metadata.
    RemoveVirtualCopies(xmp);
    if (copies.isEmpty())
        return;
    // The array node comes before its elements. It is an ordered sequence, so the copies keep the
    // order of the list.
    Exiv2::XmpTextValue array;
    array.setXmpArrayType(Exiv2::XmpValue::xaSeq);
    xmp.add(Exiv2::XmpKey(VirtualCopiesKey), &array);
    // XMP counts array items from 1, and n moves only for a copy that is written, so a null
    // pointer leaves no gap: a copy, a null and a copy become items 1 and 2.
    int n = 1;
    for (const MediaItemPtr& copy : copies) {
        if (copy)
            writeCopy(xmp, n++, *copy);
    }
}

int NormaliseOrientation(int orientation)
{
    // Exif defines the orientations 1 to 8; 6 stays 6, while 9 or -1 give 0.
    return orientation >= 1 && orientation <= 8 ? orientation : 0;
}
