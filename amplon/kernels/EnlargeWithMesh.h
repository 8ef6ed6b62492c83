#pragma once

#include <algorithm>
#include <cstdint>

#include "AbortTester.h"
#include "Image.h"
#include "IntRect.h"
#include "ProgressRange.h"
#include "SampleTraits.h"
#include "SingleChannelImage.h"
#include "TriangleMesh.h"

namespace amplon {

// Level and passes of the mesh optimisation for an enlargement factor: none
// up to 1, level 3 below 1.7, level 4 from 1.7 on, two passes when enlarging.
struct MeshLevel
{
    int level = 0;
    int passes = 0;

    static MeshLevel ForFactor(double factor)
    {
        if (factor <= 1.0)
            return MeshLevel{0, 0};
        return MeshLevel{factor < 1.7 ? 3 : 4, 2};
    }
};

// The mesh thresholds from the texture amount (0 .. 100): the first-diagonal
// contrast limit 0.1 + 0.15 A / 100 and the swap gradient limit
// 0.2 + 0.1 A / 100 of full scale, in sample units.
struct MeshThresholds
{
    float diagonalContrast = 0.0f;
    float swapGradient = 0.0f;

    template <typename T>
    static MeshThresholds ForTextureAmount(int textureAmount)
    {
        auto level = [](double v) {
            if (v < 0.0)
                return 0.0f;
            return float(int(std::min(1.0, v) * SampleTraits<T>::kFullScale));
        };
        double const A = textureAmount;
        return MeshThresholds{level(A * 0.01 * 0.15 + 0.1), level(A * 0.01 * 0.09999999999999998 + 0.2)};
    }
};

// The mesh enlargement of one strip: a mesh over the strip's working source
// (area at (0, 0)), its diagonals and swaps by the enlargement factor of
// sourceRect onto destRect, rendered into output. tileArea is the working
// source's place in input coordinates. guideIsSourceGrey: guide is the grey
// plane of source itself, which the mesh then reads as its luminance.
template <typename T>
void EnlargeWithMesh(int textureAmount, Image<T>& output, Image<T> const& source, SingleChannelImage<T> const& guide,
                     IntRect const& sourceRect, IntRect const& destRect, IntRect const& tileArea,
                     ProgressUpdateSink& progress, AbortTester& abort, bool guideIsSourceGrey = false)
{
    abort.ThrowIfAbortRequested();
    ProgressRange meshRange(progress, 0.0, 0.9);
    ProgressRange renderRange(progress, 0.9, 1.0);
    TriangleMesh<T> mesh(source, guide, source.area);
    MeshThresholds const thresholds = MeshThresholds::ForTextureAmount<T>(textureAmount);
    mesh.diagonalContrastThreshold = thresholds.diagonalContrast;
    mesh.swapGradientThreshold = thresholds.swapGradient;
    mesh.guideIsSourceGrey = guideIsSourceGrey;
    double const factor = std::max(double(destRect.Width()) / std::max(sourceRect.Width(), 1),
                                   double(destRect.Height()) / std::max(sourceRect.Height(), 1));
    MeshLevel const level = MeshLevel::ForFactor(factor);
    mesh.Triangulate(level.level, level.passes, meshRange, abort);
    // The output's pages fill while the mesh renders: only its triangles
    // need to be held then.
    mesh.ReleaseSwapTables();
    mesh.RenderScanline(output, tileArea, sourceRect, destRect, renderRange, abort);
}

} // namespace amplon
