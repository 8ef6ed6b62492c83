/*
 * Computes three strip responses for each pixel and rebuilds its colour from the strips' dyes, as
 * a sum or as a stack of layers. Weights, dyes and switches are read once, before the rows. Each
 * row is taken to sRGB before the responses are measured and back to the working space before it
 * is written, so the two transforms must enclose the pixel loop.
 */
#include "ColorFilmStrips.h"

#include "BFColor.h"
#include "BFImageBuffer.h"
#include "EditValue.h"
#include "FilmRows.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"

#include <algorithm>
#include <array>
#include <vector>

void applyColorFilmStrips(RenderParameters const& parameters, ColorManager::ColorTransformPtr const& toSRGB,
                          ColorManager::ColorTransformPtr const& fromSRGB, ProgressUpdateSink* progress,
                          BFImageBuffer const& source, BFImageBuffer& destination)
{
    MediaParams const& params = *parameters.params;
    std::array<float, 6> weights[3];
    std::array<float, 3> dyes[3];
    bool enabled[3];
    int const dyeKeys[3] = {fourCharCode("CFd1"), fourCharCode("CFd2"), fourCharCode("CFd3")};
    int const switchKeys[3] = {fourCharCode("CFs1"), fourCharCode("CFs2"), fourCharCode("CFs3")};
    for (int i = 0; i < 3; ++i)
    {
        // The strips are numbered from 1 here, while the arrays count from 0.
        weights[i] = FilmRows::stripFilterWeights(params, i + 1);
        BFColor dye;
        dye.fromString(params.value(dyeKeys[i]).toString());
        dye.getRGB(dyes[i][0], dyes[i][1], dyes[i][2]);
        enabled[i] = EditValue::readBool(params, switchKeys[i]);
    }
    bool const additive = EditValue::readInt(params, fourCharCode("CGcs")) == fourCharCode("CGad");

    IntRect const& area = destination.area;
    if (area.IsEmpty())
        return;
    int const width = destination.Width();
    std::vector<float> row(std::size_t(width) * 3);
    for (int y = area.top; y < area.bottom; ++y)
    {
        FilmRows::startRow(parameters, progress, y, area.top, destination.Height());
        FilmRows::readRgb(source, area.left, y, width, row.data());
        FilmRows::transform(toSRGB, row.data(), width);
        for (int x = 0; x < width; ++x)
        {
            float* rgb = &row[std::size_t(3 * x)];
            float s[3];
            // All three responses are taken before rgb is overwritten below, as each needs the
            // pixel's original colour. A strip that is switched off responds with 0.
            for (int i = 0; i < 3; ++i)
                s[i] = enabled[i] ? FilmRows::stripResponse(rgb, weights[i]) : 0.0f;
            for (int c = 0; c < 3; ++c)
            {
                if (additive)
                {
                    // The sum can pass 1 and is limited: two responses of 0.8 with dye components
                    // of 1 give 1.6, stored as 1.
                    float const v = s[0] * dyes[0][c] + s[1] * dyes[1][c] + s[2] * dyes[2][c];
                    rgb[c] = std::min(1.0f, std::max(0.0f, v));
                }
                else
                {
                    // Each layer multiplies the light. Response 1 leaves it unchanged and response
                    // 0 applies the full dye; a dye component of 0.2 at response 0.5 gives the
                    // factor 1 - 0.8 * 0.5 = 0.6.
                    float v = 1.0f;
                    for (int i = 0; i < 3; ++i)
                        v *= 1.0f - (1.0f - dyes[i][c]) * (1.0f - s[i]);
                    rgb[c] = v;
                }
            }
        }
        FilmRows::transform(fromSRGB, row.data(), width);
        FilmRows::copyAlpha(source, destination, area.left, y, width);
        FilmRows::writeRgb(destination, area.left, y, width, row.data());
    }
}
