/*
 * Parses one channel's curve from space-separated text, filling a local record that replaces the
 * caller's only once the header fields are accepted.
 */
#include "ToneCurveChannel.h"

#include <QStringList>
#include <QtNumeric>

namespace {
const char *const kTags[] = {"RGBCurve:", "RedCurve:", "GreenCurve:", "BlueCurve:"};
}

bool readToneCurveChannel(ToneCurveChannel &record, int channel, const QString &text)
{
    if (channel < 0 || channel > 3)
        return false;
    const QStringList fields = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The tag, the count and four amounts are required; points are optional.
    if (fields.size() < 6 || fields.at(0) != QLatin1String(kTags[channel]))
        return false;
    bool ok = false;
    const int count = fields.at(1).toInt(&ok);
    if (!ok || count < 0)
        return false;
    ToneCurveChannel read;
    // Keeps the stated count even when fewer points are stored: 30 leaves pointCount at 30 with at
    // most 25 points.
    read.pointCount = count;
    // A field that is not a number reads as NaN, which counts as set.
    auto amount = [&fields](int i) {
        bool isNumber = false;
        const double v = fields.at(i).toDouble(&isNumber);
        return isNumber ? v : qQNaN();
    };
    read.midtones = amount(2);
    read.contrast = amount(3);
    read.shadows = amount(4);
    read.highlights = amount(5);
    // Reading also stops at an x without its y.
    const int kept = qMin(count, int(ToneCurveChannel::kMaxPoints));
    for (int i = 0; i < kept && 7 + 2 * i < fields.size(); ++i)
        read.points.append(QPointF(fields.at(6 + 2 * i).toDouble(), fields.at(7 + 2 * i).toDouble()));
    record = read;
    return true;
}
