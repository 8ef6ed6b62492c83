// The texts the browser shows for item roles: cells, captions, the
// information overlay and the thumbnails' tool tips.
#include "MediaItemsModel.h"

#include "DoubleVector3.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "UtcOffsetText.h"
#include "VirtualPaths.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSize>

namespace {

const QChar kFNumberSign(0x0192);
const QChar kBullet(0x2022);

// Fixed notation with five decimals and the trailing zeros (and a bare
// point) removed: 50.00000 is 50, 10.50000 is 10.5.
QString trimmedNumber(double value)
{
    // Relies on the five decimals being there: in 100.00000 the match starts at the point, so the
    // zeros of 100 stay. Zero itself is written as 0.00000 and ends as 0.
    static const QRegularExpression trailingZeros(QStringLiteral("\\.?0+$"));
    QString text = QString::number(value, 'f', 5);
    const QRegularExpressionMatch match = trailingZeros.match(text);
    if (match.hasMatch())
        text.remove(match.capturedStart(), match.capturedLength());
    return text;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// The locale's date and time format; the short one with seconds.
QString shownFormat(const QLocale& locale, bool longDateFormat)
{
    QString format = locale.dateTimeFormat(longDateFormat ? QLocale::LongFormat : QLocale::ShortFormat);
    // The space after mm is part of the match and is put back: h:mm AP becomes h:mm:ss AP. Without
    // a match the format is returned as the locale gives it.
    const int minutes = format.indexOf(QStringLiteral(":mm "));
    if (!longDateFormat && minutes >= 0)
        format.replace(minutes, 4, QStringLiteral(":mm:ss "));
    return format;
}

// A date format without its time-zone fields ('t' outside quotes).
QString withoutZone(const QString& format)
{
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        // A doubled quote, which stands for a literal one, toggles twice and leaves the state as
        // it was. The quotes are kept, since QLocale still has to read them.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            kept += c;
    }
    // Removes the blanks the zone field leaves: h:mm:ss AP t ends in a space once the t is gone.
    return kept.simplified();
}

} // namespace

// Shows the time in this computer's zone and keeps the locale's zone field, unlike
// captureTimeText.
QString MediaItemsModel::dateTimeText(const QDateTime& time, bool longDateFormat) const
{
    return m_locale.toString(time.toLocalTime(), shownFormat(m_locale, longDateFormat));
}

QString MediaItemsModel::captureTimeText(const QDateTime& time, const QVariant& offset, bool longDateFormat) const
{
    // The camera's clock: at its recorded offset, which the text names, or
    // in this computer's zone, in which a clock without one was read; a zone
    // the camera did not record is not named.
    const QString format = withoutZone(shownFormat(m_locale, longDateFormat));
    if (!offset.isValid())
        return m_locale.toString(time.toLocalTime(), format);
    // Formatted at its own offset: its wall time may not exist in this
    // computer's zone (a gap).
    return m_locale.toString(time.toOffsetFromUtc(offset.toInt()), format) + QLatin1Char(' ')
        + UtcOffsetText::of(offset.toInt());
}

// An empty result means there is nothing to show, and toolTipFor skips such a role. longDateFormat
// matters to the two time roles, rich to the exposure time and the f-stop, where it adds markup.
QString MediaItemsModel::displayText(const QModelIndex& index, int role, bool longDateFormat, bool rich) const
{
    const auto value = [&](int r) { return data(index, r); };
    switch (role) {
    case FileNameRole:
    case PathRole:
    case FileSizeRole:
        return value(sortRole(role)).toString();
    case CopyNameRole:
    case TitleRole:
    case DescriptionRole:
    case CameraMakeRole:
    case CameraModelRole:
    case LensNameRole:
    case CopyrightStringRole:
    case ContactNameRole:
    case ContactAddressRole:
    case ContactEMailRole:
    case CameraSerialRole:
        return value(role).toString();
    case DimensionsRole: {
        // A missing value converts to a QSize of -1 by -1, which the test below turns into an
        // empty text.
        const QSize size = value(role).toSize();
        return size.width() >= 1 && size.height() >= 1 ? QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())
                                                       : QString();
    }
    case FocalLength35mmRole:
    case FocalLengthRole: {
        // Becomes false for a value that is not a number, while the small bound below keeps a
        // length of zero from being shown as 0 mm.
        bool ok = false;
        const double length = value(role).toDouble(&ok);
        return ok && length > 1e-7 ? trimmedNumber(length) + QStringLiteral(" mm") : QString();
    }
    case CaptureTimeRole: {
        const QDateTime time = value(role).toDateTime();
        // The offset is asked of the item itself. Without an item it stays invalid, and
        // captureTimeText then uses the local zone.
        const MediaItemPtr item = value(MediaItemRole).value<MediaItemPtr>();
        return time.isValid() ? captureTimeText(time, item ? item->property(MPR_CaptureOffset) : QVariant(), longDateFormat)
                              : QString();
    }
    case EditTimeRole: {
        const QDateTime time = value(role).toDateTime();
        return time.isValid() ? dateTimeText(time, longDateFormat) : QString();
    }
    case ExposureTimeRole: {
        QString text = value(role).toString();
        // 1/250 s becomes 1/250 sec; in rich text the digits on both sides of the slash are then
        // wrapped as superscript and subscript, and the unit stays outside.
        if (text.endsWith(QStringLiteral(" s")))
            text += QStringLiteral("ec");
        if (rich) {
            static const QRegularExpression fraction(QStringLiteral("(\\d+)/(\\d+)"));
            text.replace(fraction, QStringLiteral("<sup>\\1</sup>/<sub>\\2</sub>"));
        }
        return text;
    }
    case ISORole: {
        bool ok = false;
        const int iso = value(role).toInt(&ok);
        return ok && iso > 0 ? QStringLiteral("ISO %1").arg(iso) : QString();
    }
    case FStopRole: {
        bool ok = false;
        const float stop = value(role).toFloat(&ok);
        if (!ok || double(stop) <= 1e-7)
            return QString();
        const QString sign = rich ? QStringLiteral("<i>") + kFNumberSign + QStringLiteral("</i>") : QString(kFNumberSign);
        // Six significant digits hide the widening from float: 2.8 held as a float is about
        // 2.79999995 as a double, and is shown as 2.8.
        return sign + QStringLiteral(" / ") + QString::number(double(stop), 'g', 6);
    }
    case KeywordsRole: {
        // Paths are flattened and a fragment is kept at its first place only: a path of Animals
        // and Cat and one of Animals and Dog give Animals, Cat, Dog.
        QStringList elements;
        for (const VirtualPath& path : value(role).value<KeywordPaths>())
            for (const QString& fragment : path.fragments())
                if (!elements.contains(fragment))
                    elements << fragment;
        return elements.join(QStringLiteral(", "));
    }
    case CollectionsRole: {
        QStringList texts;
        for (const VirtualPath& path : value(role).value<CollectionPaths>())
            texts << path.fragments().join(QStringLiteral(" > "));
        return texts.join(QStringLiteral(", "));
    }
    case FocusDistanceRole:
    case BrightnessRole:
        // A missing value converts to 0 and is shown as 0, so these two roles do not drop out of a
        // tool tip.
        return trimmedNumber(value(role).toDouble());
    case FlashRole:
        // Built from five separate roles; the value of FlashRole itself is not read. Missing parts
        // show as No or 0.
        return QStringLiteral("Fired:%1;Return:%2;Mode:%3;Function:%4;RedEyeMode:%5")
            .arg(yesNo(value(FlashFiredRole).toBool()))
            .arg(value(FlashReturnRole).toInt())
            .arg(value(FlashModeRole).toInt())
            .arg(yesNo(value(FlashFunctionRole).toBool()))
            .arg(yesNo(value(FlashRedEyeRole).toBool()));
    case CamNeutralRole: {
        const QVariant neutral = value(role);
        // Shown as (-1.00000,-1.00000,-1.00000) when the value holds no vector.
        double x = -1, y = -1, z = -1;
        if (neutral.canConvert<DoubleVector3>()) {
            const DoubleVector3 v = neutral.value<DoubleVector3>();
            x = v.x;
            y = v.y;
            z = v.z;
        }
        return QStringLiteral("(%1,%2,%3)").arg(x, 0, 'f', 5).arg(y, 0, 'f', 5).arg(z, 0, 'f', 5);
    }
    default:
        return QString();
    }
}

void MediaItemsModel::appendCopyName(const QModelIndex& index, QString& text) const
{
    const QString copyName = data(index, CopyNameRole).toString();
    // A virtual copy without a name still gets the bullet, which tells it from an item that is no
    // copy.
    if (!copyName.isEmpty() || data(index, IsVirtualCopyRole).toBool())
        text += QStringLiteral(" %1 ").arg(kBullet) + copyName;
}

QString MediaItemsModel::toolTip(const QModelIndex& index) const
{
    return toolTipFor(index, m_toolTipRoles, false);
}

QString MediaItemsModel::toolTipFor(const QModelIndex& index, const QList<int>& roles, bool rich) const
{
    if (!index.isValid())
        return QString();
    QStringList lines;
    // The last role that gave text. Empty roles do not change it, so two roles of one line still
    // join when the one between them has no value.
    int previous = MediaItemRole;
    for (int role : roles) {
        QString text = displayText(index, role, true, rich);
        if (text.isEmpty())
            continue;
        if (role == EditTimeRole)
            text = tr("Last Edit: ") + text;
        if (role == FileNameRole)
            appendCopyName(index, text);
        // With ExposureTimeRole and FStopRole both in m_sameLineRoles, the second joins the first
        // as in 1/250 sec at ƒ / 2.8.
        if (m_sameLineRoles.contains(role) && m_sameLineRoles.contains(previous) && !lines.isEmpty())
            lines.last() += (role == FStopRole ? QStringLiteral(" at ") : QStringLiteral(", ")) + text;
        else if (previous == CameraMakeRole && role == CameraModelRole && !lines.isEmpty())
            lines.last() += QLatin1Char(' ') + text;
        else
            lines << text;
        previous = role;
    }
    // The cast gives null for a missing item or another kind of item, and the notes are then left
    // out.
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(data(index, MediaItemRole).value<MediaItemPtr>());
    if (image) {
        for (const QString& problem : { image->validityMessage(), image->sidecarNote() })
            if (!problem.isEmpty())
                lines << (rich ? QStringLiteral("<i>") + problem + QStringLiteral("</i>") : problem);
    }
    // Must come before takeFirst, which needs a non-empty list.
    if (lines.isEmpty())
        return QString();
    if (!rich)
        return lines.join(QLatin1Char('\n'));
    const QString first = lines.takeFirst();
    return QStringLiteral("<span style='font-size: 24px'>") + first + QStringLiteral("<br /></span>\n")
        + QStringLiteral("<span style='font-size: 18px'>") + lines.join(QStringLiteral("<br />\n"))
        + QStringLiteral("<br />\n</span>");
}
