/*
 * Turns a camera's response to white into one 16.16 gain per colour, scales a mosaic by those
 * gains and undoes the scaling on the developed image. The gains and their inverses are filled
 * together, so balanceMosaic and restoreColours must be called on the same balance, the first
 * before the demosaic and the second after it.
 */
#include "CfaWhiteBalance.h"

#include <algorithm>
#include <cmath>

#include "BFImageBuffer.h"
#include "WrapIndex.h"

CfaWhiteBalance CfaWhiteBalance::fromCameraNeutral(const std::vector<double>& neutral)
{
    CfaWhiteBalance balance;
    if (neutral.size() != 3)
        return balance;
    for (double n : neutral)
        if (!std::isfinite(n) || !(n > 0.0))
            return balance;
    // A neutral of {0.5, 1.0, 0.8} has 0.5 as its smallest value and gives gains 1, 0.5 and 0.625,
    // stored as 65536, 32768 and 40960.
    const double smallest = *std::min_element(neutral.begin(), neutral.end());
    for (int c = 0; c < 3; ++c) {
        const double g = smallest / neutral[size_t(c)];
        balance.m_fixed[size_t(c)] = uint32_t(std::clamp(std::lround(g * 65536.0), 1L, 65536L));
        balance.m_inverse[size_t(c)] = uint32_t(std::lround(65536.0 * 65536.0 / double(balance.m_fixed[size_t(c)])));
    }
    return balance;
}

bool CfaWhiteBalance::isNeutral() const
{
    return std::all_of(m_fixed.begin(), m_fixed.end(), [](uint32_t g) { return g == 65536; });
}

double CfaWhiteBalance::gain(int c) const
{
    const int colour = c == 3 ? 1 : std::clamp(c, 0, 2);
    return double(m_fixed[size_t(colour)]) / 65536.0;
}

void CfaWhiteBalance::balanceMosaic(const BFImageBuffer& source, BFImageBuffer& target,
                                    const std::vector<std::vector<int>>& pattern, const IntRect& rows) const
{
    const int n = int(pattern.size());
    if (n == 0)
        return;
    const IntRect area = rows.Intersection(source.area).Intersection(target.area);
    for (int y = area.top; y < area.bottom; ++y) {
        const std::vector<int>& colours = pattern[size_t(WrapIndex(y, n))];
        const int period = int(colours.size());
        if (period == 0)
            continue;
        const uint16_t* in = TypedSample<uint16_t>(source, area.left, y, 0);
        uint16_t* out = TypedSample<uint16_t>(target, area.left, y, 0);
        for (int x = area.left; x < area.right; ++x, in += source.pixelStep, out += target.pixelStep) {
            const int code = colours[size_t(WrapIndex(x, period))];
            // At the largest gain the sum is 65535 * 65536 + 32768 = 4294934528, which still fits
            // 32 bits, rounding included.
            const uint32_t g = m_fixed[size_t(code == 3 ? 1 : std::clamp(code, 0, 2))];
            *out = uint16_t((uint32_t(*in) * g + 32768u) >> 16);
        }
    }
}

void CfaWhiteBalance::restoreColours(BFImageBuffer& image, const IntRect& rows) const
{
    const IntRect area = rows.Intersection(image.area);
    if (image.pixelStep < 3)
        return;
    for (int y = area.top; y < area.bottom; ++y) {
        uint16_t* p = TypedSample<uint16_t>(image, area.left, y, 0);
        for (int x = area.left; x < area.right; ++x, p += image.pixelStep)
            for (int c = 0; c < 3; ++c) {
                uint16_t& v = p[c * image.channelStep];
                // Inverses are 65536 or more, so the product needs 64 bits. With gain 0.5 a sample
                // of 1000 was stored as 500, and 500 * 131072 >> 16 brings back 1000.
                v = uint16_t(std::min<uint64_t>(65535u, (uint64_t(v) * m_inverse[size_t(c)] + 32768u) >> 16));
            }
    }
}
