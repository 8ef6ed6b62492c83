#include "MetadataLookup.h"

#include <QRegularExpression>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cmath>

namespace {

template <typename Datum, typename Data, typename Key>
const Datum* present(const Data& data, const char* key)
{
    if (data.empty() || !key)
        return nullptr;
    try {
        const auto it = data.findKey(Key(key));
        if (it == data.end() || it->size() == 0)
            return nullptr;
        return &*it;
    } catch (...) {
        return nullptr;
    }
}

} // namespace

const Exiv2::Exifdatum* presentExif(const Exiv2::ExifData& exif, const char* key)
{
    return present<Exiv2::Exifdatum, Exiv2::ExifData, Exiv2::ExifKey>(exif, key);
}

const Exiv2::Xmpdatum* presentXmp(const Exiv2::XmpData& xmp, const char* key)
{
    return present<Exiv2::Xmpdatum, Exiv2::XmpData, Exiv2::XmpKey>(xmp, key);
}

const Exiv2::Iptcdatum* presentIptc(const Exiv2::IptcData& iptc, const char* key)
{
    return present<Exiv2::Iptcdatum, Exiv2::IptcData, Exiv2::IptcKey>(iptc, key);
}

QString datumText(const Exiv2::Metadatum& datum)
{
    try {
        return QString::fromStdString(datum.toString());
    } catch (...) {
        return QString();
    }
}

long long datumLong(const Exiv2::Metadatum& datum)
{
    try {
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

QDateTime parseMetadataDate(const QString& text)
{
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
        result = QDateTime(date, time, Qt::LocalTime);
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
