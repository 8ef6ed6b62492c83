#pragma once

#include "Stroke.h"

#include <memory>

class BFImageBuffer;
class QJsonValue;

// A solid fill of a whole layer mask at a density (percent of full scale),
// adding or, when erasing, taking away.
class FillMaskSolid : public Stroke
{
public:
    FillMaskSolid() = default;
    FillMaskSolid(const FillMaskSolid &) = default;
    FillMaskSolid &operator=(const FillMaskSolid &) = default;

    int type() const override { return FillKind; }

    qint32 density() const { return m_density; }
    void setDensity(qint32 density) { m_density = density; }

    // "[[density,podIndex,erasing]]," (the comma belongs to the text).
    QString toString() const override;
    // The density alone, as a 32-bit integer in a data stream.
    QByteArray toLocal8Bit() const override;
    // Reads density, podIndex and erasing from the front of an array while
    // elements remain; any other value changes nothing.
    void fromJson(const QJsonValue &value);

    // Every sample of the 16-bit mask's area becomes the density's share of
    // the mask's full value (its complement when erasing).
    void fill(BFImageBuffer &mask) const;
    // Every sample m with the weight w (a one-channel float image over the
    // same pixels; null: nothing happens) becomes m + trunc((F - m) x w), or
    // trunc(m x (1 - w)) when erasing. Weights are taken within 0..1.
    void fillWeighted(BFImageBuffer &mask, const std::shared_ptr<BFImageBuffer> &weights) const;

private:
    qint32 m_density = 100;
};
