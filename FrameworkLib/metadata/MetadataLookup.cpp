#include "MetadataLookup.h"

#include "LocalWallClock.h"
#include "XmpKeyIndex.h"

#include <QRegularExpression>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cmath>
#include <string>
#include <unordered_map>

namespace {

// Parsing a key text looks its tag or namespace up in Exiv2's tables, which
// costs more than the search itself; each thread keeps what its keys parsed
// to. Keys that do not parse are not kept, so a namespace registered later
// is found then. The number kept is bounded, as element keys are many.
constexpr size_t kMostKeysKept = 4096;

struct ExifTag
{
    uint16_t tag = 0;
    int ifd = 0;
};

template <typename Parsed, typename Parse>
const Parsed* parsedKey(std::unordered_map<std::string, Parsed>& kept, const char* key, Parse parse)
{
    const auto known = kept.find(key);
    if (known != kept.end())
        return &known->second;
    Parsed parsed;
    try {
        parsed = parse();
    } catch (...) {
        return nullptr;
    }
    if (kept.size() >= kMostKeysKept)
        kept.clear();
    return &kept.emplace(key, parsed).first->second;
}

} // namespace

const Exiv2::Exifdatum* firstExif(const Exiv2::ExifData& exif, const char* key)
{
    if (exif.empty() || !key)
        return nullptr;
    thread_local std::unordered_map<std::string, ExifTag> kept;
    const ExifTag* parsed = parsedKey(kept, key, [key] {
        const Exiv2::ExifKey exifKey(key);
        return ExifTag{exifKey.tag(), exifKey.ifdId()};
    });
    if (!parsed)
        return nullptr;
    // A key's text follows from its tag and group, so comparing those finds
    // the same datum without spelling out every datum's key.
    for (const Exiv2::Exifdatum& datum : exif) {
        if (datum.tag() == parsed->tag && datum.ifdId() == parsed->ifd)
            return &datum;
    }
    return nullptr;
}

const Exiv2::Exifdatum* presentExif(const Exiv2::ExifData& exif, const char* key)
{
    const Exiv2::Exifdatum* datum = firstExif(exif, key);
    return datum && datum->size() != 0 ? datum : nullptr;
}

const Exiv2::Xmpdatum* firstXmp(const Exiv2::XmpData& xmp, const char* key)
{
    if (xmp.empty() || !key)
        return nullptr;
    if (const XmpKeyIndex* index = XmpKeyIndex::standingFor(xmp))
        return index->first(key);
    thread_local std::unordered_map<std::string, std::string> kept;
    const std::string* parsed = parsedKey(kept, key, [key] { return Exiv2::XmpKey(key).key(); });
    if (!parsed)
        return nullptr;
    try {
        for (const Exiv2::Xmpdatum& datum : xmp) {
            if (datum.key() == *parsed)
                return &datum;
        }
    } catch (...) {
    }
    return nullptr;
}

namespace {

// Whether the library's size() of the XMP datum is not zero; it prints most
// kinds of value to measure them. For the three common kinds that is known
// from the value itself; the others are measured.
bool xmpPrintsSomething(const Exiv2::Xmpdatum& datum)
{
    const Exiv2::Value* held = nullptr;
    try {
        held = &datum.value();
    } catch (...) {
        return false; // no value at all
    }
    const Exiv2::Value& value = *held;
    // A text's size is that of its words, whatever type it is marked with.
    if (const auto* text = dynamic_cast<const Exiv2::XmpTextValue*>(&value))
        return !text->value_.empty();
    if (const auto* alternatives = dynamic_cast<const Exiv2::LangAltValue*>(&value))
        return !alternatives->value_.empty();
    if (const auto* array = dynamic_cast<const Exiv2::XmpArrayValue*>(&value)) {
        // Items print joined by ", ".
        return array->count() > 1 || (array->count() == 1 && !array->toString(0).empty());
    }
    return datum.size() != 0;
}

} // namespace

const Exiv2::Xmpdatum* presentXmp(const Exiv2::XmpData& xmp, const char* key)
{
    const Exiv2::Xmpdatum* datum = firstXmp(xmp, key);
    return datum && xmpPrintsSomething(*datum) ? datum : nullptr;
}

const Exiv2::Iptcdatum* presentIptc(const Exiv2::IptcData& iptc, const char* key)
{
    if (iptc.empty() || !key)
        return nullptr;
    try {
        const auto it = iptc.findKey(Exiv2::IptcKey(key));
        if (it == iptc.end() || it->size() == 0)
            return nullptr;
        return &*it;
    } catch (...) {
        return nullptr;
    }
}

QString datumText(const Exiv2::Metadatum& datum)
{
    try {
        // An Exif text prints as its bytes up to the first NUL; taken from
        // the value, without the library's string stream.
        if (datum.typeId() == Exiv2::asciiString && datum.count() > 0) {
            if (const auto* ascii = dynamic_cast<const Exiv2::AsciiValue*>(&datum.value())) {
                const std::string& text = ascii->value_;
                const size_t end = text.find('\0');
                return QString::fromUtf8(text.data(), int(end == std::string::npos ? text.size() : end));
            }
        }
        return QString::fromStdString(datum.toString());
    } catch (...) {
        return QString();
    }
}

QString datumPrinted(const Exiv2::Exifdatum& datum, const Exiv2::ExifData& exif)
{
    try {
        return QString::fromStdString(datum.print(&exif));
    } catch (...) {
        return QString();
    }
}

int exifPhotoIfd()
{
    static const int ifd = Exiv2::ExifKey("Exif.Photo.ExposureTime").ifdId();
    return ifd;
}

long long datumLong(const Exiv2::Metadatum& datum)
{
    try {
        // An XMP text of up to nine digits alone is that number to the
        // library too; its parse (stream after stream) is spared.
        if (datum.typeId() == Exiv2::xmpText) {
            if (const auto* text = dynamic_cast<const Exiv2::XmpTextValue*>(&datum.value())) {
                const std::string& digits = text->value_;
                bool plain = !digits.empty() && digits.size() <= 9;
                long long number = 0;
                for (size_t i = 0; plain && i < digits.size(); ++i) {
                    plain = digits[i] >= '0' && digits[i] <= '9';
                    number = number * 10 + (digits[i] - '0');
                }
                if (plain)
                    return number;
            }
        }
        return datum.count() > 0 ? (long long)datum.toLong(0) : 0;
    } catch (...) {
        return 0;
    }
}

float datumFloat(const Exiv2::Metadatum& datum)
{
    try {
        return datum.count() > 0 ? datum.toFloat(0) : 0.0f;
    } catch (...) {
        return 0.0f;
    }
}

bool parseFiniteNumber(const QString& text, double& number)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    number = value;
    return true;
}

namespace {

// Exif's own form, "YYYY:MM:DD HH:MM:SS" and nothing else, which almost
// every date of a camera file takes: read without the pattern, to the same
// local wall time the pattern gives.
bool isExifForm(const QString& text)
{
    if (text.size() != 19)
        return false;
    for (int i = 0; i < 19; ++i) {
        const ushort c = text.at(i).unicode();
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (separator ? c != (i == 10 ? ' ' : ':') : (c < '0' || c > '9'))
            return false;
    }
    return true;
}

int digitsAt(const QString& text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i)
        value = value * 10 + (text.at(i).unicode() - '0');
    return value;
}

} // namespace

QDateTime parseMetadataDate(const QString& text)
{
    if (isExifForm(text)) {
        const QDate date(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
        const QTime time(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2));
        if (!date.isValid() || !time.isValid())
            return QDateTime();
        return LocalWallClock::toUtc(date, time);
    }
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(\\d{4})[^\\w\\s](\\d{1,2})[^\\w\\s](\\d{1,2})"
        "(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?)?"
        "\\s*(Z|[+-]\\d{2}:?\\d{2})?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return QDateTime();
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    int milliseconds = 0;
    if (!match.captured(7).isEmpty())
        milliseconds = (match.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), milliseconds);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    const QString zone = match.captured(8);
    QDateTime result;
    if (zone.isEmpty()) {
        return LocalWallClock::toUtc(date, time);
    } else if (zone == QLatin1String("Z")) {
        result = QDateTime(date, time, Qt::UTC);
    } else {
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        const int hours = digits.mid(1, 2).toInt();
        const int minutes = digits.mid(3, 2).toInt();
        if (hours > 14 || minutes > 59)
            return QDateTime();
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        result = QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60));
    }
    return result.isValid() ? result.toUTC() : QDateTime();
}
