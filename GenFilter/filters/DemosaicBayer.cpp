#include "DemosaicBayer.h"

#include "BFImageBuffer.h"
#include "BayerLumaChroma.h"
#include "DemosaicCurveWrap.h"
#include "DemosaicSupport.h"
#include "LogToConsole.h"

namespace {

int Wrap(int v, int n)
{
    return ((v % n) + n) % n;
}

bool MethodAvailable(int32_t method)
{
    return method == 0 || method == 12;
}

}  // namespace

bool DemosaicBayerMethod0(BFImageBuffer& buffer, CfaPattern pattern)
{
    int const n = int(pattern.size());
    IntRect const& a = buffer.area;
    for (int y = a.top; y + 1 < a.bottom; y += 2)
        for (int x = a.left; x + 1 < a.right; x += 2)
        {
            uint16_t* cell[4] = {TypedSample<uint16_t>(buffer, x, y, 0), TypedSample<uint16_t>(buffer, x + 1, y, 0),
                                 TypedSample<uint16_t>(buffer, x, y + 1, 0),
                                 TypedSample<uint16_t>(buffer, x + 1, y + 1, 0)};
            int colour[4];
            int red = -1, blue = -1, green = 0;
            uint32_t greenSum = 0;
            for (int k = 0; k < 4; ++k)
            {
                colour[k] = pattern[size_t(Wrap(y + k / 2, n))][size_t(Wrap(x + k % 2, n))];
                if (colour[k] == 0)
                    red = k;
                else if (colour[k] == 2)
                    blue = k;
                else if (colour[k] == 1)
                {
                    greenSum += cell[k][1];
                    ++green;
                }
            }
            if (red < 0 || blue < 0 || green != 2)
                continue;
            uint16_t const r = cell[red][0];
            uint16_t const b = cell[blue][2];
            uint16_t const g = uint16_t(greenSum / 2);
            for (int k = 0; k < 4; ++k)
            {
                cell[k][0] = r;
                cell[k][2] = b;
                if (colour[k] != 1)
                    cell[k][1] = g;
            }
        }
    return true;
}

bool DemosaicBayer(DemosaicOptions const&, BFImageBuffer& buffer, CfaPattern pattern, int32_t method,
                   bool applyCurve)
{
    if (buffer.bytesPerSample != 2 || !NormaliseBayerPattern(pattern))
        return false;
    int32_t const chosen = (method >= 0 && method <= 12) ? method : 2;
    if (!MethodAvailable(chosen))
    {
        LogToConsole(QStringLiteral("DemosaicBayer: method %1 is not available").arg(chosen));
        return false;
    }
    if (applyCurve)
        EncodeForDemosaic(buffer);
    bool ok = false;
    if (chosen == 0)
        ok = DemosaicBayerMethod0(buffer, pattern);
    else
    {
        CfaPattern copy = pattern;
        ok = DemosaicBayerLumaChromaTiled(buffer, copy);
    }
    if (ok && applyCurve)
        DecodeAfterDemosaic(buffer);
    return ok;
}
