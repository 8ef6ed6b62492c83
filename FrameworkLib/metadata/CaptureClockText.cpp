#include "CaptureClockText.h"

#include "LocalWallClock.h"
#include "UtcOffsetText.h"

namespace {

// The wall date and time of the camera's clock.
QDateTime wallClock(const QDateTime& time, const QVariant& offset)
{
    if (offset.isValid()) {
        const QDateTime clock = time.toOffsetFromUtc(offset.toInt());
        return QDateTime(clock.date(), clock.time(), Qt::UTC);
    }
    // Read in this computer's zone, where no offset was recorded: the same
    // wall time back, a repeated hour's first pass included.
    QDate date;
    QTime wall;
    LocalWallClock::fromUtc(time.toUTC(), date, wall);
    return QDateTime(date, wall, Qt::UTC);
}

} // namespace

QString CaptureClockText::of(const QDateTime& time, const QVariant& offset)
{
    if (!time.isValid())
        return QString();
    const QDateTime wall = wallClock(time, offset);
    QString text = wall.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (wall.time().msec() != 0)
        text += wall.toString(QStringLiteral(".zzz"));
    if (offset.isValid())
        text += UtcOffsetText::of(offset.toInt());
    return text;
}

QString CaptureClockText::exifForm(const QDateTime& time, const QVariant& offset)
{
    if (!time.isValid())
        return QString();
    return wallClock(time, offset).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}
