/*
 * Turns a solid fill into mask samples and into text or bytes. fill overwrites the whole mask with
 * one value computed once, while fillWeighted moves existing samples towards full or zero by a
 * weight image, where the two areas overlap. Both take full scale from the mask through
 * fullValueOf, which throws for a mask that is not 16-bit before a sample is touched.
 */
#include "FillMaskSolid.h"

#include "BFImageBuffer.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

int fullValueOf(const BFImageBuffer &mask)
{
    if (mask.bytesPerSample != 2)
        throw std::invalid_argument("FillMaskSolid: the mask is not 16-bit");
    return mask.maxValue > 0 ? mask.maxValue : 32768;
}

} // namespace

QString FillMaskSolid::toString() const
{
    return QStringLiteral("[[%1,%2,%3]],").arg(m_density).arg(podIndex()).arg(isErasing() ? 1 : 0);
}

QByteArray FillMaskSolid::toLocal8Bit() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // A data stream is big-endian unless told otherwise, so density 100 becomes the bytes 00 00 00
    // 64.
    stream << m_density;
    return bytes;
}

void FillMaskSolid::fromJson(const QJsonValue &value)
{
    if (!value.isArray())
        return;
    // Expects the inner array of toString's text, such as [40,2,1]; a shorter one leaves the
    // remaining fields as they were.
    const QJsonArray array = value.toArray();
    if (array.size() > 0)
        m_density = Stroke::wholeNumber(array.at(0));
    if (array.size() > 1)
        setPodIndex(Stroke::wholeNumber(array.at(1)));
    if (array.size() > 2)
        setErasing(Stroke::wholeNumber(array.at(2)) != 0);
}

void FillMaskSolid::fill(BFImageBuffer &mask) const
{
    const int full = fullValueOf(mask);
    // A density outside 0..100 would leave the mask's range.
    const double share = std::clamp(double(m_density), 0.0, 100.0) / 100.0;
    // At 30 percent of 32768 the level is 9830, and the value written is 22938 when erasing.
    const int level = int(std::trunc(share * full));
    const auto value = static_cast<unsigned short>(isErasing() ? full - level : level);
    const IntRect a = mask.area;
    for (int y = a.top; y < a.bottom; ++y) {
        auto *m = static_cast<unsigned short *>(mask(Vector2<int>(a.left, y), 0));
        for (int x = a.left; x < a.right; ++x, m += mask.pixelStep)
            *m = value;
    }
}

void FillMaskSolid::fillWeighted(BFImageBuffer &mask, const std::shared_ptr<BFImageBuffer> &weights) const
{
    if (!weights)
        return;
    const int full = fullValueOf(mask);
    if (weights->bytesPerSample != 4)
        throw std::invalid_argument("FillMaskSolid: the weights are not float");
    const IntRect r = mask.area.Intersection(weights->area);
    const bool erasing = isErasing();
    for (int y = r.top; y < r.bottom; ++y) {
        auto *m = static_cast<unsigned short *>(mask(Vector2<int>(r.left, y), 0));
        const auto *w = static_cast<const float *>((*weights)(Vector2<int>(r.left, y), 0));
        for (int x = r.left; x < r.right; ++x, m += mask.pixelStep, w += weights->pixelStep) {
            // NaN counts as no weight.
            const float weight = *w > 0.0f ? std::min(*w, 1.0f) : 0.0f;
            const int old = *m;
            // From 8192 of 32768, a weight of 0.5 adds up to 20480 or erases down to 4096.
            const int now = erasing ? int(float(old) * (1.0f - weight))
                                    : old + int(float(full - old) * weight);
            *m = static_cast<unsigned short>(std::clamp(now, 0, full));
        }
    }
}
