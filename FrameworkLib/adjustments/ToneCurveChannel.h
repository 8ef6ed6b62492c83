#pragma once

#include <QPointF>
#include <QString>
#include <QVector>

// One channel of a tone-curve text: "<tag> <point count> <midtones>
// <contrast> <shadows> <highlights> x0 y0 x1 y1 ...", with the tags
// "RGBCurve:", "RedCurve:", "GreenCurve:" and "BlueCurve:" for the channels
// 0 to 3. At most kMaxPoints points are kept.
struct ToneCurveChannel
{
    static constexpr int kMaxPoints = 25;

    int pointCount = 0;
    double midtones = 0.0;
    double contrast = 0.0;
    double shadows = 0.0;
    double highlights = 0.0;
    QVector<QPointF> points;
};

// Reads the channel's curve from the text into the record. False, with the
// record left as it was, when the text is not a curve of that channel.
bool readToneCurveChannel(ToneCurveChannel &record, int channel, const QString &text);
