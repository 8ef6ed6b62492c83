/*
 * Translates between typed values and the text or array fields of one virtual-copy entry in XMP
 * data. Scalar writers all end in SetVirtualCopyString, while the readers share findField and
 * change their out-value only once a value has been accepted. Numbers are clamped and paths are
 * bounded here, so callers need not repeat those checks.
 */
#include "VirtualCopyFields.h"

#include "CaptureClockText.h"
#include "MetadataLookup.h"
#include "OwnPropertyKeys.h"
#include "XmpValues.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QRegularExpression>
#include <QStringList>

#include <limits>

namespace {

// Gives null both for a property that has no key and for a field that presentXmp does not find, so
// readers treat the two alike.
const Exiv2::Xmpdatum* findField(const Exiv2::XmpData& xmp, int n, MediaItemPropertyID property)
{
    const QByteArray key = VirtualCopyPropertyKey(n, property);
    if (key.isEmpty())
        return nullptr;
    return presentXmp(xmp, key.constData());
}

} // namespace

void SetVirtualCopyString(Exiv2::XmpData& xmp, int n, MediaItemPropertyID property, const std::string& utf8)
{
    const QByteArray key = VirtualCopyPropertyKey(n, property);
    if (!key.isEmpty())
        ReplaceXmpText(xmp, key.constData(), utf8);
}

void SetVirtualCopyInt(Exiv2::XmpData& xmp, int n, MediaItemPropertyID property, int value)
{
    SetVirtualCopyString(xmp, n, property, std::to_string(value));
}

void SetVirtualCopyLabel(Exiv2::XmpData& xmp, int n, const QString& label)
{
    SetVirtualCopyString(xmp, n, MPR_ColorLabel, label.toUtf8().toStdString());
}

void SetVirtualCopyEditedCaptureTime(Exiv2::XmpData& xmp, int n, const QDateTime& time, const QVariant& offset)
{
    SetVirtualCopyString(xmp, n, MPR_EditedCaptureTime, CaptureClockText::of(time, offset).toUtf8().toStdString());
}

void SetVirtualCopyVirtualPaths(Exiv2::XmpData& xmp, int n, const VirtualPaths& paths)
{
    QStringList encoded;
    // The items come in the set's own order, which carries no meaning in a bag.
    for (const VirtualPath& path : paths.toSet())
        encoded.append(path.toString());
    ReplaceXmpBag(xmp, VirtualCopyPropertyKey(n, MPR_VirtualPaths).constData(), encoded);
}

bool GetVirtualCopyString(const Exiv2::XmpData& xmp, int n, MediaItemPropertyID property, QString& out)
{
    const Exiv2::Xmpdatum* datum = findField(xmp, n, property);
    if (!datum)
        return false;
    out = QString::fromStdString(datum->toString());
    return true;
}

bool GetVirtualCopyInt(const Exiv2::XmpData& xmp, int n, MediaItemPropertyID property, int& out)
{
    const Exiv2::Xmpdatum* datum = findField(xmp, n, property);
    if (!datum)
        return false;
    // For an array value, toString(0) gives just the first item. Blanks around the number are
    // tolerated.
    const QString text = QString::fromStdString(datum->toString(0)).trimmed();
    // Lets only an optional sign and ASCII digits through, so "3.5" and "0x10" are refused. After
    // this check, a failed conversion below can only mean a number too large for a long long.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(text).hasMatch())
        return false;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) {
        // More digits than a long long holds: the sign says which end.
        out = text.startsWith(QLatin1Char('-')) ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        return true;
    }
    // The clamp is done in 64 bits, before narrowing: 3000000000 becomes 2147483647 instead of
    // wrapping to a negative number.
    out = int(qBound<qlonglong>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
    return true;
}

bool GetVirtualCopyEditedCaptureTime(const Exiv2::XmpData& xmp, int n, QDateTime& out)
{
    const Exiv2::Xmpdatum* datum = findField(xmp, n, MPR_EditedCaptureTime);
    if (!datum)
        return false;
    const QDateTime time = parseMetadataDate(QString::fromStdString(datum->toString()));
    // Checked before out is assigned, so a bad date cannot replace the caller's value.
    if (!time.isValid())
        return false;
    out = time;
    return true;
}

bool GetVirtualCopyRenderParamsHistory(const Exiv2::XmpData& xmp, int n, QByteArray& out)
{
    const Exiv2::Xmpdatum* datum = findField(xmp, n, MPR_EditHistory);
    if (!datum)
        return false;
    out = QByteArray::fromStdString(datum->toString());
    return true;
}

VirtualPath boundedVirtualPath(const QString& encoded)
{
    // The length is checked before parsing, so an overlong text is never parsed; the depth is
    // known only afterwards. Both bounds are inclusive: 4096 characters and 64 levels still pass.
    if (encoded.size() > kMaxVirtualPathLength)
        return VirtualPath();
    const VirtualPath path(encoded);
    if (!path.isValid() || path.fragments().size() > kMaxVirtualPathDepth)
        return VirtualPath();
    return path;
}

bool GetVirtualCopyVirtualPaths(const Exiv2::XmpData& xmp, int n, VirtualPaths& out, int limit)
{
    const Exiv2::Xmpdatum* datum = findField(xmp, n, MPR_VirtualPaths);
    if (!datum)
        return false;
    int taken = 0;
    for (const QString& text : XmpArrayItems(*datum)) {
        // The limit counts accepted paths, not items looked at: with a limit of 2, one bad item
        // followed by two good ones yields both good ones. A repeated valid path counts each time.
        if (taken >= limit)
            break;
        const VirtualPath path = boundedVirtualPath(text);
        if (!path.isValid())
            continue;
        // Inserts into what the caller passed in; paths already in out stay there.
        out.insert(path);
        ++taken;
    }
    return true;
}

bool GetVirtualCopyVirtualPaths(const Exiv2::XmpData& xmp, int n, VirtualPaths& out)
{
    return GetVirtualCopyVirtualPaths(xmp, n, out, kMaxVirtualPathsRead);
}
