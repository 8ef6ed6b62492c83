#include "ExifDateTexts.h"

#include "MetadataLookup.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

const char* const kExifDateForm = "yyyy:MM:dd HH:mm:ss";

QString presentText(const Exiv2::ExifData& exif, const char* key)
{
    const Exiv2::Exifdatum* datum = key ? presentExif(exif, key) : nullptr;
    return datum ? datumText(*datum).trimmed() : QString();
}

// The Exif date when it is one ("2024:06:13 18:40:00"); empty otherwise.
// Read as a wall clock: it names no zone, so no zone's rules apply.
QString exifDate(const Exiv2::ExifData& exif, const char* key)
{
    const QString text = presentText(exif, key);
    if (text.size() != 19 || text.at(10) != QLatin1Char(' '))
        return QString();
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy:MM:dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    return date.isValid() && time.isValid() ? text : QString();
}

QString xmpForm(const QString& exifDateText)
{
    QString text = exifDateText;
    text[4] = QLatin1Char('-');
    text[7] = QLatin1Char('-');
    text[10] = QLatin1Char('T');
    return text;
}

void setOrErase(Exiv2::XmpData& xmp, const char* key, const QString& text)
{
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it != xmp.end())
        xmp.erase(it);
    if (!text.isEmpty())
        xmp[key] = text.toUtf8().toStdString();
}

bool holdsDate(const Exiv2::XmpData& xmp, const char* key)
{
    const Exiv2::Xmpdatum* datum = presentXmp(xmp, key);
    return datum && parseMetadataDate(datumText(*datum)).isValid();
}

// An Exif date with its sub-second and offset texts in XMP's form
// ("2024-06-13T18:40:00", "2024-06-13T18:40:00.25+02:00"); empty when the
// date is absent or is no date.
QString xmpText(const Exiv2::ExifData& exif, const char* dateKey, const char* subSecondKey, const char* offsetKey)
{
    const QString date = exifDate(exif, dateKey);
    if (date.isEmpty())
        return QString();
    QString text = xmpForm(date);
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    const QString subSecond = presentText(exif, subSecondKey);
    if (digits.match(subSecond).hasMatch())
        text += QLatin1Char('.') + subSecond;
    static const QRegularExpression offset(QStringLiteral("^[+-](0\\d|1[0-4]):[0-5]\\d$"));
    const QString zone = presentText(exif, offsetKey);
    if (offset.match(zone).hasMatch())
        text += zone;
    return text;
}

} // namespace

ExifDateTexts::ExifDateTexts(const Exiv2::ExifData& exif, const QDateTime& capture)
    : original_(xmpText(exif, "Exif.Photo.DateTimeOriginal", "Exif.Photo.SubSecTimeOriginal",
                        "Exif.Photo.OffsetTimeOriginal"))
    , digitized_(xmpText(exif, "Exif.Photo.DateTimeDigitized", "Exif.Photo.SubSecTimeDigitized",
                         "Exif.Photo.OffsetTimeDigitized"))
    , modified_(xmpText(exif, "Exif.Image.DateTime", "Exif.Photo.SubSecTime", "Exif.Photo.OffsetTime"))
{
    // The capture as the metadata read takes it: the original date, the
    // TIFF/EP one, the modification; without any, the catalog's moment.
    const struct {
        const char* key;
        QString xmp;
    } captures[] = {
        {"Exif.Photo.DateTimeOriginal", original_},
        {"Exif.Image.DateTimeOriginal", xmpText(exif, "Exif.Image.DateTimeOriginal", nullptr, nullptr)},
        {"Exif.Image.DateTime", modified_},
    };
    for (const auto& date : captures) {
        if (date.xmp.isEmpty())
            continue;
        captureXmp_ = date.xmp;
        captureExif_ = exifDate(exif, date.key);
        return;
    }
    if (capture.isValid()) {
        captureXmp_ = capture.toUTC().toString(Qt::ISODate);
        // Exif dates are the wall clock where the photograph was taken.
        captureExif_ = capture.toLocalTime().toString(QLatin1String(kExifDateForm));
    }
}

void ExifDateTexts::writeXmp(Exiv2::XmpData& xmp) const
{
    const struct {
        const char* key;
        const QString& own;
    } fields[] = {
        {"Xmp.exif.DateTimeOriginal", original_},
        {"Xmp.exif.DateTimeDigitized", digitized_},
        {"Xmp.tiff.DateTime", modified_},
    };
    for (const auto& field : fields) {
        if (holdsDate(xmp, field.key))
            continue;
        setOrErase(xmp, field.key, field.own.isEmpty() ? captureXmp_ : field.own);
    }
}
