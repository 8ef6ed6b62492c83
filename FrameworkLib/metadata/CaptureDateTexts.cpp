/*
 * Keeps an image's own dates apart from those that other sources add to its metadata. The
 * constructor copies the Exif date tags and collects the texts for the XMP dates; apply then
 * clears the same keys in the completed metadata and writes the kept values back. The object must
 * therefore be built before anything is merged in. The two static readers share the key table but
 * need no object: they give one date as an instant with its recorded offset or zone.
 */
#include "CaptureDateTexts.h"

#include "ExifIptcValues.h"
#include "MetadataLookup.h"
#include "UtcOffsetText.h"
#include "XmpValues.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

// Each date's Exif date, sub-second and offset tags, and its XMP keys.
struct Keys
{
    const char* date;
    const char* subSeconds;
    const char* offset;
    std::array<const char*, 2> xmp;
};
// The rows stand in the order of the enum Which, whose values index this table; dates_ uses the
// same positions.
const Keys kKeys[3] = {
    {"Exif.Photo.DateTimeOriginal", "Exif.Photo.SubSecTimeOriginal", "Exif.Photo.OffsetTimeOriginal",
     {"Xmp.exif.DateTimeOriginal", "Xmp.photoshop.DateCreated"}},
    {"Exif.Photo.DateTimeDigitized", "Exif.Photo.SubSecTimeDigitized", "Exif.Photo.OffsetTimeDigitized",
     {"Xmp.exif.DateTimeDigitized", "Xmp.xmp.CreateDate"}},
    {"Exif.Image.DateTime", "Exif.Photo.SubSecTime", "Exif.Photo.OffsetTime", {"Xmp.tiff.DateTime", "Xmp.xmp.ModifyDate"}},
};

QString presentText(const Exiv2::ExifData& exif, const char* key)
{
    const Exiv2::Exifdatum* datum = presentExif(exif, key);
    return datum ? datumText(*datum).trimmed() : QString();
}

// The date and time of a date in Exif's form ("2024:06:13 18:40:00"), apart:
// as one local time, a wall time in this computer's gap would not parse.
bool exifClock(const QString& text, QDate& date, QTime& time)
{
    // Nineteen characters are ten of date, a space and eight of time, so a text with sub-seconds
    // or a zone is refused here.
    if (text.size() != 19 || text.at(10) != QLatin1Char(' '))
        return false;
    date = QDate::fromString(text.left(10), QStringLiteral("yyyy:MM:dd"));
    time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    return date.isValid() && time.isValid();
}

// The text when it is a date in Exif's form.
std::string exifDateText(const QString& text)
{
    QDate date;
    QTime time;
    return exifClock(text, date, time) ? text.toStdString() : std::string();
}

} // namespace

bool CaptureDateTexts::atRecordedOffset(const Exiv2::ExifData& exif, Which date, QDateTime& instant, int& offset)
{
    const Keys& keys = kKeys[date];
    QDate day;
    QTime time;
    int seconds = 0;
    if (!exifClock(presentText(exif, keys.date), day, time) ||
        !UtcOffsetText::parse(presentText(exif, keys.offset), seconds))
        return false;
    // The wall time is first taken as UTC, which has no gaps, then moved by the offset: 18:40:00
    // at +02:00 (7200 s) gives 16:40:00 UTC.
    instant = QDateTime(day, time, Qt::UTC).addSecs(-seconds);
    offset = seconds;
    return true;
}

bool CaptureDateTexts::zonedXmpDate(const Exiv2::XmpData& xmp, Which date, QDateTime& instant, QString& zone)
{
    for (const char* key : kKeys[date].xmp) {
        const Exiv2::Xmpdatum* datum = presentXmp(xmp, key);
        if (!datum)
            continue;
        static const QRegularExpression zoned(QStringLiteral("T.*(Z|[+-]\\d\\d:\\d\\d)$"));
        const QString text = datumText(*datum).trimmed();
        const QRegularExpressionMatch match = zoned.match(text);
        const QDateTime parsed = match.hasMatch() ? parseMetadataDate(text) : QDateTime();
        // The first key present decides: if its date has no zone or does not parse, the second key
        // is not tried.
        if (!parsed.isValid())
            return false;
        instant = parsed;
        zone = match.captured(1);
        return true;
    }
    return false;
}

std::string CaptureDateTexts::Date::xmpForm() const
{
    if (exifDate.empty())
        return std::string();
    std::string text = exifDate;
    // The Exif form has fixed positions, so "2024:06:13 18:40:00" with sub-seconds "25" and offset
    // "+02:00" ends as "2024-06-13T18:40:00.25+02:00".
    text[4] = '-';
    text[7] = '-';
    text[10] = 'T';
    if (!subSeconds.empty())
        text += '.' + subSeconds;
    return text + offset.toStdString();
}

CaptureDateTexts::CaptureDateTexts(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp)
    : ownExif_(std::make_unique<Exiv2::ExifData>())
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    for (size_t i = 0; i < dates_.size(); ++i) {
        const Keys& keys = kKeys[i];
        Date& date = dates_[i];
        date.exifDate = exifDateText(presentText(exif, keys.date));
        if (!date.exifDate.empty()) {
            const QString subSeconds = presentText(exif, keys.subSeconds);
            if (digits.match(subSeconds).hasMatch())
                date.subSeconds = subSeconds.toStdString();
            int seconds = 0;
            if (UtcOffsetText::parse(presentText(exif, keys.offset), seconds))
                date.offset = UtcOffsetText::of(seconds);
        }
        for (size_t k = 0; k < keys.xmp.size(); ++k) {
            if (const Exiv2::Xmpdatum* own = presentXmp(xmp, keys.xmp[k]))
                date.ownXmp[k] = own->toString();
        }
        // Copied whatever the checks above decided, so apply returns a date in another form to the
        // Exif data although it gives no XMP text.
        for (const char* key : {keys.date, keys.subSeconds, keys.offset}) {
            if (const Exiv2::Exifdatum* own = firstExif(exif, key))
                ownExif_->add(*own);
        }
    }
}

// Defined here, where Exiv2::ExifData is complete, because the unique_ptr has to delete one.
CaptureDateTexts::~CaptureDateTexts() = default;

void CaptureDateTexts::apply(Exiv2::ExifData& exif, Exiv2::XmpData& xmp) const
{
    for (size_t i = 0; i < dates_.size(); ++i) {
        const Keys& keys = kKeys[i];
        const Date& date = dates_[i];
        for (const char* key : {keys.date, keys.subSeconds, keys.offset})
            EraseExifKey(exif, key);
        const std::string fromExif = date.xmpForm();
        for (size_t k = 0; k < keys.xmp.size(); ++k) {
            EraseXmpKey(xmp, keys.xmp[k]);
            // Chosen key by key: one XMP key may keep the file's own value while the other gets
            // the Exif date.
            const std::string& text = date.ownXmp[k].empty() ? fromExif : date.ownXmp[k];
            if (!text.empty())
                xmp[keys.xmp[k]] = text;
        }
    }
    // Added only after the loop has cleared these keys; earlier, they would be erased again.
    for (const Exiv2::Exifdatum& own : *ownExif_)
        exif.add(own);
}
