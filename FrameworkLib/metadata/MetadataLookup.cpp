#include "MetadataLookup.h"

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
