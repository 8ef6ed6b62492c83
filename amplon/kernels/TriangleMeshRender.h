/*
 * Draws the mesh into an output in two separate ways. The scanline path maps the grid's columns
 * and rows to fixed-point output positions about the rectangles' centres, hands each triangle near
 * the clip to the rasterizer, then fills the bands that the mapped grid does not reach; a mesh
 * without triangles takes nearest pixels instead. The planar path aligns corners rather than
 * centres and evaluates, for each triangle and channel, the plane through the three samples. Both
 * read the mesh and the source without changing them.
 */
#pragma once

// Members of TriangleMesh<T> (TriangleMesh.h): rendering into the output.

#include "ImageSpanSink.h"
#include "TriangleRasterizer.h"

namespace amplon {

template <typename T>
void TriangleMesh<T>::RenderScanline(Image<T>& output, IntRect const& tileArea, IntRect const& sourceRect,
                                     IntRect const& destRect, ProgressUpdateSink& progress, AbortTester& abort) const
{
    ImageSpanSink<T> sink(output);
    RenderScanlineInto(sink, tileArea, sourceRect, destRect, progress, abort);
}

template <typename T>
template <typename Sink>
void TriangleMesh<T>::RenderScanlineInto(Sink& sink, IntRect const& tileArea, IntRect const& sourceRect,
                                         IntRect const& destRect, ProgressUpdateSink& progress,
                                         AbortTester& abort) const
{
    int const channels = sink.Channels();
    // Empty rectangles are refused before the scales are formed: a zero source size would be
    // divided by here, and a zero output size when pixels are mapped back.
    if (channels > TriangleRasterizer<T>::kMaxChannels || sourceRect.IsEmpty() || destRect.IsEmpty())
        throw RenderException();
    double const srcW = sourceRect.Width(), srcH = sourceRect.Height();
    double const dstW = destRect.Width(), dstH = destRect.Height();
    double const sx = dstW / srcW, sy = dstH / srcH;
    // Centres of the first and last pixels' span, so 4 source pixels from 0 have cx = 1.5 and 8
    // output pixels from 0 have dx = 3.5. With sx = 2, column 0 maps to 0.5 and column 3 to 6.5.
    double const cx = sourceRect.left + (srcW - 1) * 0.5, cy = sourceRect.top + (srcH - 1) * 0.5;
    double const dx = destRect.left + (dstW - 1) * 0.5, dy = destRect.top + (dstH - 1) * 0.5;
    IntRect const clip = sink.Bounds();

    if (triangleCount < 1)
    {
        // Too thin for triangles: every output pixel takes its nearest source pixel.
        abort.ThrowIfAbortRequested();
        int const n = std::min(channels, source.organization.totalChannels);
        for (int oy = clip.top; oy < clip.bottom; ++oy)
        {
            // Inverse of the centre map, rounded to the nearest row with halves going up: for 4
            // rows drawn as 8, output row 3 gives floor(1.75) = 1 and row 4 gives floor(2.25) = 2.
            // Clamping comes before the conversion to int, so a far-off position cannot overflow
            // it.
            double const ay = std::floor((oy - dy) / sy + cy + 0.5);
            int const y = int(std::clamp(ay - tileArea.top, 0.0, double(height - 1)));
            T* out = sink.SpanStart(clip.left, oy, clip.Width());
            for (int ox = clip.left; ox < clip.right; ++ox, out += channels)
            {
                double const ax = std::floor((ox - dx) / sx + cx + 0.5);
                int const x = int(std::clamp(ax - tileArea.left, 0.0, double(width - 1)));
                T const* p = source.PixelAt(x, y);
                for (int c = 0; c < n; ++c)
                    out[c] = p[c];
            }
        }
        return;
    }

    // Output positions of the grid's columns and rows: one affine map about
    // the centres. (Pinning only the outermost column and row to the output's
    // edges would make the map non-affine, and triangles that swaps stretched
    // across the pinned cell would fold over their neighbours.)
    std::vector<int32_t> columnX(static_cast<size_t>(width));
    std::vector<int32_t> rowY(static_cast<size_t>(height));
    // Positions are in 1/4096 pixel, so 0.5 becomes 2048, and must stay within about 524287 pixels
    // of 0 to fit 32 bits. Triangles that share a vertex read the same entry and so meet exactly.
    for (int x = 0; x < width; ++x)
        columnX[size_t(x)] = int32_t(((tileArea.left + x - cx) * sx + dx) * 4096);
    for (int y = 0; y < height; ++y)
        rowY[size_t(y)] = int32_t(((tileArea.top + y - cy) * sy + dy) * 4096);

    TriangleRasterizer<T> rasterizer;
    rasterizer.clip = clip;
    using Raster = TriangleRasterizer<T>;
    // A triangle whose rows all lie above or below the clip writes nothing,
    // nor one a pixel or more beyond its sides (wider than the rounding of
    // the spans' ends): the tile's margin is meshed, not drawn.
    int64_t const leftLimit = (int64_t(clip.left) - 2) * 4096;
    int64_t const rightLimit = (int64_t(clip.right) + 1) * 4096;
    int32_t positions[6];
    T const* corners[3];
    for (int i = 0; i < triangleCount; ++i)
    {
        // The test also holds for the first triangle, so an abort already requested stops the work
        // before anything is drawn.
        if (i % 2000 == 0)
        {
            progress.UpdateProgress(double(i) / double(triangleCount));
            abort.ThrowIfAbortRequested();
        }
        Triple const& tv = Vertices(i);
        int gx[3], gy[3];
        for (int k = 0; k < 3; ++k)
        {
            // A vertex number is row * vertexStride + column: with a stride of 10, vertex 37 is
            // row 3, column 7.
            gy[k] = RowOf(tv[size_t(k)]);
            gx[k] = tv[size_t(k)] - gy[k] * vertexStride;
        }
        int32_t const topY = std::min({rowY[size_t(gy[0])], rowY[size_t(gy[1])], rowY[size_t(gy[2])]});
        int32_t const bottomY = std::max({rowY[size_t(gy[0])], rowY[size_t(gy[1])], rowY[size_t(gy[2])]});
        int32_t const leftX = std::min({columnX[size_t(gx[0])], columnX[size_t(gx[1])], columnX[size_t(gx[2])]});
        int32_t const rightX = std::max({columnX[size_t(gx[0])], columnX[size_t(gx[1])], columnX[size_t(gx[2])]});
        // The row range is half open, from Ceil(topY) up to but not including Ceil(bottomY): a
        // triangle that ends exactly on row 5 has nothing to draw in a clip that starts there.
        if (Raster::Ceil(bottomY) <= clip.top || Raster::Ceil(topY) >= clip.bottom || rightX <= leftLimit ||
            leftX >= rightLimit)
            continue;
        // Twice the signed area, exact in grid integers. Corners (0, 0), (1, 0), (0, 1) give 1 and
        // keep their order; (0, 0), (0, 1), (1, 0) give -1 and have the first two exchanged, so
        // the rasterizer gets one winding for both.
        int const o = (gx[2] - gx[1]) * (gy[0] - gy[1]) + (gy[2] - gy[1]) * (gx[1] - gx[0]);
        int const order[3] = {o <= 0 ? 1 : 0, o <= 0 ? 0 : 1, 2};
        for (int k = 0; k < 3; ++k)
        {
            int const j = order[k];
            corners[k] = TypedSample<T>(source, gx[j], gy[j], 0);
            positions[2 * k] = columnX[size_t(gx[j])];
            positions[2 * k + 1] = rowY[size_t(gy[j])];
        }
        rasterizer.RasterizeTriangle(sink, positions, corners);
    }

    // The pixels outside the tile's mapped rectangle (the bands beyond the
    // outermost pixel centres of an enlargement) continue the tile's border:
    // the source is read at the position clamped into the tile, interpolated
    // along the border.
    int const firstColumn = Raster::Ceil(columnX.front()), endColumn = Raster::Ceil(columnX.back());
    int const firstRow = Raster::Ceil(rowY.front()), endRow = Raster::Ceil(rowY.back());
    int const n = std::min(channels, source.organization.totalChannels);
    auto fill = [&](int ox, int oy, T* out) {
        double const fx = std::clamp((ox - dx) / sx + cx - tileArea.left, 0.0, double(width - 1));
        double const fy = std::clamp((oy - dy) / sy + cy - tileArea.top, 0.0, double(height - 1));
        // Stopping at the last column but one keeps p10 inside the tile. With width 4 and fx = 3,
        // x0 is 2 and ax is 1, so the whole weight falls on column 3. Rows work alike.
        int const x0 = std::min(int(fx), width - 2), y0 = std::min(int(fy), height - 2);
        double const ax = fx - x0, ay = fy - y0;
        T const* p00 = source.PixelAt(x0, y0);
        T const* p10 = p00 + source.pixelStep;
        T const* p01 = p00 + source.rowStep;
        T const* p11 = p01 + source.pixelStep;
        for (int c = 0; c < n; ++c)
        {
            T const v = SampleTraits<T>::FromReal((1 - ay) * ((1 - ax) * p00[c] + ax * p10[c]) + ay * ((1 - ax) * p01[c] + ax * p11[c]));
            // Through the working range, like the pixels the triangles fill.
            if constexpr (SampleTraits<T>::kInteger)
                out[c] = static_cast<T>(SampleTraits<T>::FromWorking(SampleTraits<T>::ToWorking(v)));
            else
                out[c] = v;
        }
    };
    for (int oy = clip.top; oy < clip.bottom; ++oy)
    {
        // A row outside the grid is filled by the left span alone. Otherwise the spans stop where
        // the triangles begin: for 4 columns drawn as 8, the grid runs from 0.5 to 6.5,
        // firstColumn is 1 and endColumn 7, and only pixels 0 and 7 are filled here. Bounding
        // rightStart below by leftEnd keeps the two spans from overlapping.
        bool const wholeRow = oy < firstRow || oy >= endRow;
        int const leftEnd = wholeRow ? clip.right : std::clamp(firstColumn, clip.left, clip.right);
        int const rightStart = wholeRow ? clip.right : std::clamp(endColumn, leftEnd, clip.right);
        if (leftEnd > clip.left)
        {
            T* out = sink.SpanStart(clip.left, oy, leftEnd - clip.left);
            for (int ox = clip.left; ox < leftEnd; ++ox, out += channels)
                fill(ox, oy, out);
        }
        if (rightStart < clip.right)
        {
            T* out = sink.SpanStart(rightStart, oy, clip.right - rightStart);
            for (int ox = rightStart; ox < clip.right; ++ox, out += channels)
                fill(ox, oy, out);
        }
    }
}

template <typename T>
void TriangleMesh<T>::RenderPlanar(Image<T>& output, IntRect const& tileArea, IntRect const& sourceRect,
                                   IntRect const& destRect, ProgressUpdateSink& progress, AbortTester& abort) const
{
    // Without triangles the output is left untouched; there is no nearest-pixel fallback as in
    // RenderScanlineInto.
    if (triangleCount < 1)
        return;
    // Corner-aligned; a source one pixel wide or high has no corner span, and
    // then takes the plain ratio of the sizes.
    auto scale = [](int dst, int src) {
        return src > 1 ? double(dst - 1) / double(src - 1) : double(dst) / double(std::max(src, 1));
    };
    // 4 source pixels drawn as 8 give 7 / 3, which puts column 3 on output position 7.
    double const sx = scale(destRect.Width(), sourceRect.Width());
    double const sy = scale(destRect.Height(), sourceRect.Height());
    int const channels = output.organization.totalChannels;
    struct P3 { double x, y, z; };
    auto sub = [](P3 a, P3 b) { return P3{a.x - b.x, a.y - b.y, a.z - b.z}; };
    auto cross = [](P3 a, P3 b) { return P3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
    auto dot = [](P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    for (int i = 0; i < triangleCount; ++i)
    {
        progress.UpdateProgress(double(i) / double(triangleCount));
        abort.ThrowIfAbortRequested();
        Triple const& tv = Vertices(i);
        int xk[3], yk[3];
        P3 Pk[3];
        for (int k = 0; k < 3; ++k)
        {
            xk[k] = tv[size_t(k)] % vertexStride;
            yk[k] = tv[size_t(k)] / vertexStride;
            Pk[k] = P3{(tileArea.left + xk[k]) * sx, (tileArea.top + yk[k]) * sy, 0.0};
        }
        // The right and bottom ends are exclusive, hence the + 1: corners from 2.3 to 4.6 give
        // pixels 2 to 5.
        IntRect box(int(std::floor(std::min({Pk[0].x, Pk[1].x, Pk[2].x, double(destRect.right)}))),
                    int(std::floor(std::min({Pk[0].y, Pk[1].y, Pk[2].y, double(destRect.bottom)}))),
                    int(std::ceil(std::max({Pk[0].x, Pk[1].x, Pk[2].x, double(destRect.left)}))) + 1,
                    int(std::ceil(std::max({Pk[0].y, Pk[1].y, Pk[2].y, double(destRect.top)}))) + 1);
        box.Intersect(output.area);
        if (box.IsEmpty())
            continue;
        for (int c = 0; c < channels; ++c)
        {
            for (int k = 0; k < 3; ++k)
                Pk[k].z = double(*(source.PixelAt(area.left + xk[k], area.top + yk[k]) + c));
            // M is normal to the plane through the corners with the sample as height. M.z depends
            // on x and y alone, so if it is 0 for one channel it is 0 for all, and the break may
            // leave the channel loop.
            P3 const M = cross(sub(Pk[1], Pk[0]), sub(Pk[2], Pk[0]));
            // Collinear corners cover no area.
            if (M.z == 0.0)
                break;
            // The plane is M.x * x + M.y * y + M.z * z = D. Corners (0, 0), (2, 0), (0, 2) with
            // samples 10, 20, 30 give M = (-20, -40, 4) and D = 40, hence 5 + 10 + 10 = 25 at (1,
            // 1).
            double const D = M.x * Pk[0].x + M.y * Pk[0].y + M.z * Pk[0].z;
            P3 Mk[3];
            for (int k = 0; k < 3; ++k)
                Mk[k] = cross(sub(Pk[(k + 1) % 3], Pk[k]), sub(Pk[(k + 2) % 3], Pk[k]));
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x)
                {
                    double const z = (-M.x / M.z) * x + (-M.y / M.z) * y + D / M.z;
                    P3 const q{double(x), double(y), z};
                    bool inside = true;
                    // Each edge's cross product with q is compared with the triangle's own normal,
                    // so either winding works. The small negative bound keeps pixels on an edge
                    // despite rounding; where two triangles both take such a pixel, the later
                    // one's value stays.
                    for (int k = 0; k < 3 && inside; ++k)
                        inside = dot(cross(sub(Pk[(k + 1) % 3], Pk[k]), sub(q, Pk[k])), Mk[k]) >= -0.01;
                    if (!inside)
                        continue;
                    T* out = output.PixelAt(x, y) + c;
                    // Integer samples drop their fraction, 25.9 becoming 25, and are held to the
                    // full scale; float samples are stored unclamped.
                    if constexpr (SampleTraits<T>::kInteger)
                        *out = static_cast<T>(std::clamp(std::trunc(z), 0.0, double(SampleTraits<T>::kFullScale)));
                    else
                        *out = static_cast<float>(z);
                }
        }
    }
}

} // namespace amplon
