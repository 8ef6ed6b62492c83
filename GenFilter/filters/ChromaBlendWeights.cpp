#include "ChromaBlendWeights.h"

#include <cmath>

#include "DemosaicSupport.h"

bool ComputeChromaBlendWeights(std::vector<float> const& M, std::vector<float> const& C2h,
                               std::vector<float> const& C2v, int w, int h, std::vector<float>& E)
{
    size_t const size = size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0);
    // Planes that do not cover the block would be read past their end.
    if (M.size() < size || C2h.size() < size || C2v.size() < size || E.size() < size)
        return false;
    std::vector<float> GH, GV, SH, SV, QH, QV;
    if (!AssignZeroedPlanes(size, {&GH, &GV, &SH, &SV, &QH, &QV}))
        return false;
    float const eps = 0.001f;
    auto at = [w](int x, int y) { return size_t(y) * size_t(w) + size_t(x); };

    if (w >= 3 && h >= 3)
    {
        for (int y = 1; y <= h - 2; ++y)
            for (int x = 1; x <= w - 2; ++x)
            {
                GH[at(x, y)] = std::fabs(M[at(x + 1, y)] - M[at(x - 1, y)]);
                GV[at(x, y)] = std::fabs(M[at(x, y + 1)] - M[at(x, y - 1)]);
            }
        for (int y = 1; y <= h - 2; ++y)
            for (int x = 1; x <= w - 2; ++x)
            {
                SH[at(x, y)] = ((GH[at(x, y)] + eps) + GH[at(x - 1, y)]) + GH[at(x + 1, y)];
                SV[at(x, y)] = ((GV[at(x, y)] + eps) + GV[at(x, y - 1)]) + GV[at(x, y + 1)];
            }
    }
    for (size_t i = 0; i < size; ++i)
    {
        QH[i] = C2h[i] * C2h[i];
        QV[i] = C2v[i] * C2v[i];
    }
    if (w >= 5 && h >= 5)
        for (int y = 2; y <= h - 3; ++y)
            for (int x = 2; x <= w - 3; ++x)
            {
                float const m = M[at(x, y)];
                float const left = M[at(x - 1, y)] + (m - M[at(x - 2, y)]) * 0.5f;
                float const right = M[at(x + 1, y)] + (m - M[at(x + 2, y)]) * 0.5f;
                float const up = M[at(x, y - 1)] + (m - M[at(x, y - 2)]) * 0.5f;
                float const down = M[at(x, y + 1)] + (m - M[at(x, y + 2)]) * 0.5f;
                GH[at(x, y)] = (left - right) * (left - right);
                GV[at(x, y)] = (up - down) * (up - down);
            }
    for (size_t i = 0; i < size; ++i)
        E[i] = 0.5f;
    if (w < 7 || h < 7)
        return true;

    for (int y = 3; y <= h - 4; ++y)
        for (int x = 3; x <= w - 4; ++x)
        {
            auto row = [&](std::vector<float> const& p, int a, int b, int c, int d) {
                return ((p[at(x + a, y)] + p[at(x + b, y)]) + p[at(x + c, y)]) + p[at(x + d, y)];
            };
            auto column = [&](std::vector<float> const& p, int a, int b, int c, int d) {
                return ((p[at(x, y + a)] + p[at(x, y + b)]) + p[at(x, y + c)]) + p[at(x, y + d)];
            };
            float const sHL = row(C2h, -1, 0, -2, -3);
            float const sHR = row(C2h, 0, 1, 2, 3);
            float const qHL = row(QH, -1, 0, -2, -3);
            float const qHR = row(QH, 0, 1, 2, 3);
            float const sVU = column(C2v, -1, 0, -2, -3);
            float const sVD = column(C2v, 0, 1, 2, 3);
            float const qVU = column(QV, -1, 0, -2, -3);
            float const qVD = column(QV, 0, 1, 2, 3);

            float const varL = 4.0f * qHL - sHL * sHL;
            float const varR = 4.0f * qHR - sHR * sHR;
            float const varU = 4.0f * qVU - sVU * sVU;
            float const varD = 4.0f * qVD - sVD * sVD;

            float const aL = SH[at(x - 1, y)] / (SH[at(x - 1, y)] + SH[at(x + 1, y)]);
            float const aU = SV[at(x, y - 1)] / (SV[at(x, y - 1)] + SV[at(x, y + 1)]);

            float const varH = varL * (1.0f - aL) + (varR * aL + eps);
            float const varV = varU * (1.0f - aU) + (varD * aU + eps);

            float const dL = GH[at(x - 2, y)] + (GH[at(x - 1, y)] + GH[at(x, y)]);
            float const dR = GH[at(x + 2, y)] + (GH[at(x + 1, y)] + GH[at(x, y)]);
            float const dU = GV[at(x, y - 2)] + (GV[at(x, y - 1)] + GV[at(x, y)]);
            float const dD = GV[at(x, y + 2)] + (GV[at(x, y + 1)] + GV[at(x, y)]);
            float const discH = dL * (1.0f - aL) + (dR * aL + eps);
            float const discV = dU * (1.0f - aU) + (dD * aU + eps);

            float const wd = discH / (discH + discV);
            float const wv = varH / (varH + varV);
            float chosen = wd;
            if ((0.5f - wd) * (0.5f - wv) > 0.0f && std::fabs(0.5f - wv) > std::fabs(0.5f - wd))
                chosen = wv;
            E[at(x, y)] = 1.0f - chosen;
        }
    return true;
}
