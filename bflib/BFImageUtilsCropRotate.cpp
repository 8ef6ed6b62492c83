#include "BFImageUtilsCropRotate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include <emmintrin.h>

#include "BFImageUtilsLanczos.h"

namespace BFImageUtils
{

namespace
{

// angle (degrees, counter-clockwise on screen) to the turn of the sampling grid.
constexpr float kDegreesToGridTurn = -0.0174532924f;
// Corner fractions may reach one reference size beyond the reference.
constexpr float kMaxCornerReach = 1.0f;

bool FractionUsable(float f)
{
    return f >= -kMaxCornerReach && f <= 1.0f + kMaxCornerReach;  // false for NaN
}

// Whether the crop describes a picture that can be rendered: finite values,
// corners near the reference, and a reference of sensible size.
bool DescribesPicture(CropAndRotationParameters const& crop, IntRect const& reference)
{
    int64_t const w = int64_t(reference.right) - reference.left;
    int64_t const h = int64_t(reference.bottom) - reference.top;
    if (w <= 0 || h <= 0 || w > CropAndRotationParameters::kMaxFinalSide ||
        h > CropAndRotationParameters::kMaxFinalSide)
        return false;
    return crop.IsWithinLimits() && FractionUsable(crop.topLeft.x) && FractionUsable(crop.topLeft.y) &&
           FractionUsable(crop.bottomRight.x) && FractionUsable(crop.bottomRight.y);
}

bool IsUpright(CropAndRotationParameters const& crop)
{
    return crop.angle == 0.0f;  // -0 included
}

int FloorHalfUp(float v)
{
    return static_cast<int>(std::floor(v + 0.5f));
}

// How final-frame positions map into the source (single precision throughout).
struct CropGeometry
{
    CropGeometry(CropAndRotationParameters const& crop, IntRect const& reference, IntRect const& destinationRect)
    {
        frame = crop.getFinalRect(reference);
        int const wf = frame.Width(), hf = frame.Height();
        int const wb = destinationRect.Width(), hb = destinationRect.Height();
        scale = Vector2<float>(float(wf) / float(wb), float(hf) / float(hb));
        destinationCentre = Vector2<float>(float(destinationRect.left) + float(wb - 1) * 0.5f,
                                           float(destinationRect.top) + float(hb - 1) * 0.5f);
        frameCentre = Vector2<float>(float(wf - 1) * 0.5f, float(hf - 1) * 0.5f);
        float const wc = float(reference.Width()), hc = float(reference.Height());
        cropCentre = Vector2<float>((crop.topLeft.x * wc + crop.bottomRight.x * wc) * 0.5f,
                                    (crop.topLeft.y * hc + crop.bottomRight.y * hc) * 0.5f);
        float const phi = crop.angle * kDegreesToGridTurn;
        cosine = std::cos(phi);
        sine = std::sin(phi);
    }

    Vector2<float> Rot(float a, float b) const { return Vector2<float>(a * cosine - b * sine, a * sine + b * cosine); }

    IntRect frame;
    Vector2<float> scale;
    Vector2<float> destinationCentre;
    Vector2<float> frameCentre;
    Vector2<float> cropCentre;
    float cosine = 1.0f;
    float sine = 0.0f;
};

// The turned grid over an area of the final frame: the source positions of the
// area's corners (half a pixel outside the corner pixels' centres) and the
// steps of one column and one row.
struct SourceGrid
{
    SourceGrid(CropGeometry const& g, IntRect const& area)
    {
        float const w = float(area.Width()), h = float(area.Height());
        Vector2<float> const centre(float(area.left) + float(area.Width() - 1) * 0.5f,
                                    float(area.top) + float(area.Height() - 1) * 0.5f);
        Vector2<float> const pc = g.cropCentre + g.Rot(centre.x - g.frameCentre.x, centre.y - g.frameCentre.y);
        p00 = pc + g.Rot(-w * 0.5f, -h * 0.5f);
        p10 = pc + g.Rot(w * 0.5f, -h * 0.5f);
        p01 = pc + g.Rot(-w * 0.5f, h * 0.5f);
        p11 = pc + g.Rot(w * 0.5f, h * 0.5f);
        column = Vector2<float>((p10.x - p00.x) / w, (p10.y - p00.y) / w);
        row = Vector2<float>((p01.x - p00.x) / h, (p01.y - p00.y) / h);
    }

    Vector2<float> p00, p10, p01, p11;
    Vector2<float> column;
    Vector2<float> row;
};

bool InsideWithoutClamping(Vector2<float> const& q, IntRect const& r)
{
    return q.x >= float(r.left) && q.x < float(r.right - 1) && q.y >= float(r.top) && q.y < float(r.bottom - 1);
}

// Source position of column x of a grid row whose column originColumn lies at
// origin. Sampling and the split of a row into sections both use it, so that
// the safe section never reads outside the source.
Vector2<float> GridPosition(Vector2<float> const& origin, Vector2<float> const& step, int originColumn, int x)
{
    float const k = float(x - originColumn);
    return Vector2<float>(origin.x + k * step.x, origin.y + k * step.y);
}

// splitIntoSections over the columns first .. end - 1 whose positions are
// position(k); firstInside and endInside tell whether the positions of columns
// first and end need no clamping.
template <typename Position>
void SplitRow(int first, int end, bool firstInside, bool endInside, IntRect const& rect, Position const& position,
              int& sectionStart, int& sectionEnd)
{
    sectionStart = first;
    sectionEnd = end;
    if (firstInside && endInside)
        return;  // the inside region is convex
    if (!firstInside)
    {
        int k = first + 1;
        while (k < end && !InsideWithoutClamping(position(k), rect))
            ++k;
        if (k >= end)
        {
            sectionStart = sectionEnd = end;
            return;
        }
        sectionStart = k;
    }
    if (endInside)
        return;
    for (int k = sectionStart + 1; k < end; ++k)
    {
        if (!InsideWithoutClamping(position(k), rect))
        {
            // The last inside column goes to the clamped section, which reads it alike.
            sectionEnd = k - 1;
            return;
        }
    }
}

// The first cell coordinate of a clamped read: the cell is moved inside the
// source (left .. right - 2); sources of one pixel repeat their edge.
int ClampedCellStart(float p, int lo, int hi)
{
    if (!(p >= float(lo)))
        return lo;
    if (p >= float(hi - 2))
        return std::max(lo, hi - 2);
    return static_cast<int>(std::floor(p));
}

// One axis of HoldEdgeCells: the cells [lo, hi) read on [0, size).
void HoldEdgeCellsOnAxis(int& lo, int& hi, int size)
{
    int const from = std::clamp(lo, 0, std::max(0, size - 2));
    int const to = std::clamp(hi, std::min(from + 2, size), size);
    lo = from;
    hi = to;
}

// The part of area inside bounds, extended to the edge cells that a turned
// crop extrapolates from where its frame reaches beyond the source: a tile
// lying partly or wholly outside still gets the 2 x 2 cells at the edge.
IntRect HoldEdgeCells(IntRect area, IntRect const& bounds)
{
    HoldEdgeCellsOnAxis(area.left, area.right, bounds.Width());
    HoldEdgeCellsOnAxis(area.top, area.bottom, bounds.Height());
    return area;
}

// The first N (3 or 4) samples of a pixel as floats; a missing fourth lane is 0.
template <int N>
__m128 LoadPixel(unsigned char const* p)
{
    return _mm_cvtepi32_ps(_mm_set_epi32(N > 3 ? p[N > 3 ? 3 : 0] : 0, p[2], p[1], p[0]));
}

template <int N>
__m128 LoadPixel(unsigned short const* p)
{
    return _mm_cvtepi32_ps(_mm_set_epi32(N > 3 ? p[N > 3 ? 3 : 0] : 0, p[2], p[1], p[0]));
}

template <int N>
__m128 LoadPixel(float const* p)
{
    return N > 3 ? _mm_loadu_ps(p) : _mm_set_ps(0.0f, p[2], p[1], p[0]);
}

template <typename T>
struct SourceReader
{
    SourceReader(Image<T> const& source, int channelCount)
        : image(source), channels(channelCount), first(source.Values(0)), rowStep(source.rowStep),
          pixelStep(source.pixelStep)
    {
    }

    T const* PixelAt(int x, int y) const
    {
        return first + (int64_t(y) - image.area.top) * rowStep + (int64_t(x) - image.area.left) * pixelStep;
    }

    Image<T> const& image;
    int channels;
    T const* first;  // sample 0 of the area's top-left pixel
    int64_t rowStep;
    int64_t pixelStep;

    // One final-frame pixel at source position (px, py) from the cell at
    // (x0, y0); dx, dy are the sample offsets of the right and lower neighbours.
    template <int N>
    void Blend(float px, float py, int x0, int y0, int64_t dx, int64_t dy, float* out) const
    {
        float const fx = px - float(x0);
        float const gx = float(x0 + 1) - px;
        float const fy = py - float(y0);
        float const gy = float(y0 + 1) - py;
        T const* p = PixelAt(x0, y0);
        if (N == 3 || N == 4)
        {
            // All channels in the lanes of one vector, in the same order of
            // operations as below; out has room for a fourth lane.
            __m128 const vgx = _mm_set1_ps(gx), vfx = _mm_set1_ps(fx);
            __m128 const vgy = _mm_set1_ps(gy), vfy = _mm_set1_ps(fy);
            __m128 const a = _mm_mul_ps(_mm_mul_ps(LoadPixel<N>(p), vgx), vgy);
            __m128 const b = _mm_mul_ps(_mm_mul_ps(LoadPixel<N>(p + dx), vfx), vgy);
            __m128 const c = _mm_mul_ps(_mm_mul_ps(LoadPixel<N>(p + dy), vgx), vfy);
            __m128 const d = _mm_mul_ps(_mm_mul_ps(LoadPixel<N>(p + dx + dy), vfx), vfy);
            _mm_storeu_ps(out, _mm_add_ps(_mm_add_ps(_mm_add_ps(a, b), c), d));
            return;
        }
        int const n = N > 0 ? N : channels;
        for (int c = 0; c < n; ++c)
        {
            float const s00 = float(p[c]);
            float const s10 = float(p[dx + c]);
            float const s01 = float(p[dy + c]);
            float const s11 = float(p[dx + dy + c]);
            out[c] = (((s00 * gx) * gy + (s10 * fx) * gy) + (s01 * gx) * fy) + (s11 * fx) * fy;
        }
    }

    // Columns from .. to - 1 of a final-frame row whose column origin lies at
    // originColumn; out receives the samples of column from onward.
    template <int N>
    void Span(Vector2<float> const& origin, Vector2<float> const& step, int originColumn, int from, int to,
              bool clamp, float* out) const
    {
        IntRect const& r = image.area;
        int const n = N > 0 ? N : channels;
        bool const nonNegative = r.left >= 0 && r.top >= 0;
        for (int x = from; x < to; ++x, out += n)
        {
            Vector2<float> const q = GridPosition(origin, step, originColumn, x);
            float const px = q.x, py = q.y;
            if (!clamp)
            {
                // Safe positions lie inside the source; at non-negative
                // coordinates truncation is floor, without a library call.
                int const x0 = nonNegative ? int(px) : int(std::floor(px));
                int const y0 = nonNegative ? int(py) : int(std::floor(py));
                Blend<N>(px, py, x0, y0, pixelStep, rowStep, out);
                continue;
            }
            int const x0 = ClampedCellStart(px, r.left, r.right);
            int const y0 = ClampedCellStart(py, r.top, r.bottom);
            int64_t const dx = x0 + 1 < r.right ? pixelStep : 0;
            int64_t const dy = y0 + 1 < r.bottom ? rowStep : 0;
            Blend<N>(px, py, x0, y0, dx, dy, out);
        }
    }

    template <int N>
    void Row(Vector2<float> const& origin, Vector2<float> const& step, int originColumn, int from, int to,
             int safeFrom, int safeTo, float* out) const
    {
        int const n = N > 0 ? N : channels;
        Span<N>(origin, step, originColumn, from, safeFrom, true, out);
        Span<N>(origin, step, originColumn, safeFrom, safeTo, false, out + int64_t(safeFrom - from) * n);
        Span<N>(origin, step, originColumn, safeTo, to, true, out + int64_t(safeTo - from) * n);
    }

    void SampleRow(Vector2<float> const& origin, Vector2<float> const& step, int originColumn, int from, int to,
                   int safeFrom, int safeTo, float* out) const
    {
        switch (channels)
        {
        case 3:
            Row<3>(origin, step, originColumn, from, to, safeFrom, safeTo, out);
            break;
        case 4:
            Row<4>(origin, step, originColumn, from, to, safeFrom, safeTo, out);
            break;
        case 1:
            Row<1>(origin, step, originColumn, from, to, safeFrom, safeTo, out);
            break;
        default:
            Row<0>(origin, step, originColumn, from, to, safeFrom, safeTo, out);
            break;
        }
    }
};

template <typename T>
void StoreRow(Image<T>& destination, int y, float const* values, int64_t count, std::vector<T>& scratch)
{
    T const max = static_cast<T>(destination.maxValue);
    IntRect const& d = destination.area;
    T* out = destination.PixelAt(d.left, y);
    if (destination.pixelStep == destination.organization.totalChannels && destination.channelStep == 1)
    {
        LanczosConvertRow(values, count, max, out);
        return;
    }
    scratch.resize(size_t(count));
    LanczosConvertRow(values, count, max, scratch.data());
    int const channels = destination.organization.totalChannels;
    for (int64_t i = 0; i < count; ++i)
        out[(i / channels) * destination.pixelStep + (i % channels) * destination.channelStep] = scratch[size_t(i)];
}

template <typename T>
void FillEmpty(Image<T>& destination)
{
    destination.Fill(T(0), destination.area);
}

template <typename T>
void ScaleTurnedCrop(Image<T>& destination, Image<T> const& source, IntRect const& destinationRect,
                     CropAndRotationParameters const& crop, IntRect const& reference)
{
    IntRect const& tile = destination.area;
    IntRect const& src = source.area;
    int const channels = destination.organization.totalChannels;
    CropGeometry const g(crop, reference, destinationRect);
    if (g.frame.IsEmpty() || src.IsEmpty() || channels <= 0 || source.organization.totalChannels != channels ||
        source.organization.IsPlanar() || destination.organization.IsPlanar())
    {
        FillEmpty(destination);
        return;
    }

    // The input area of the tile, sized for the adaptive kernels whatever
    // interpolation the caller named.
    IntRect in;
    ScaleImageInputAreaDesired(tile, g.frame, destinationRect, LanczosAdapt, in);
    if (in.IsEmpty())
    {
        FillEmpty(destination);
        return;
    }
    // The turned grid over the input area: its corners' source positions and
    // the steps of one column and one row.
    SourceGrid const grid(g, in);

    int const wf = g.frame.Width(), hf = g.frame.Height();
    // Tap counts follow the final frame, the image being scaled, as the input
    // area does: the source a tile is given may be only the few edge cells it
    // extrapolates from, or narrower than the taps, and taps limited by it
    // would filter the tile unlike its neighbours (seams of whole levels).
    int const tx = NumberOfTaps(_numberOfLobes, g.scale.x, wf);
    int const ty = NumberOfTaps(_numberOfLobes, g.scale.y, hf);
    // Kernel table widths, and the taps actually read: the kernels fold every
    // tap onto a pixel of the final frame, and windows wider than the frame
    // onto its pixels.
    int const kx = std::max(tx, 1), ky = std::max(ty, 1);
    int const readX = std::min(kx, wf), readY = std::min(ky, hf);
    int const width = tile.Width(), height = tile.Height();
    // The call's own Lanczos table, released when the call ends.
    std::shared_ptr<float[]> const table = GetLanczosLUT(_numberOfLobes);
    float* const lut = table.get();

    // The intermediate image: the frame rows the vertical windows read,
    // filtered onto the tile's columns, in a ring of readY rows.
    Image<float> intermediate(IntermediateOrganization(source, destination, channels),
                              IntRect(tile.left, in.top, tile.right, in.top + readY));
    SingleChannelImage<float> xKernels(IntRect(0, 0, kx, width));
    SingleChannelImage<float> yKernels(IntRect(0, 0, ky, height));
    GenerateXAndYKernels(intermediate, destination, xKernels, g.frame, Vector2<int>(tx, ty), lut, yKernels, lut,
                         g.scale, g.destinationCentre, g.frameCentre);

    // Window starts, anchored on the frame's edges as their kernels are; for
    // windows inside the input area these are its own anchors.
    std::vector<float> positions(static_cast<size_t>(std::max(width, height)));
    std::vector<int> xAnchors(static_cast<size_t>(width));
    LanczosColumnPositions(tile.left, width, g.scale.x, g.destinationCentre.x, g.frameCentre.x, positions.data());
    for (int i = 0; i < width; ++i)
        xAnchors[size_t(i)] = LanczosWindowAnchor(positions[size_t(i)], tx, 0, wf);
    std::vector<int> yAnchors(static_cast<size_t>(height));
    LanczosRowPositions(tile.top, height, g.scale.y, g.destinationCentre.y, g.frameCentre.y, positions.data());
    for (int j = 0; j < height; ++j)
        yAnchors[size_t(j)] = LanczosWindowAnchor(positions[size_t(j)], ty, 0, hf);

    // The row buffer holds the input area's columns, and any a window reads
    // beyond them.
    int const colMin = std::min(in.left, *std::min_element(xAnchors.begin(), xAnchors.end()));
    int const colMax = std::max(in.right, *std::max_element(xAnchors.begin(), xAnchors.end()) + readX);
    std::vector<int> starts(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i)
        starts[size_t(i)] = (xAnchors[size_t(i)] - colMin) * channels;
    // The grid steps from the row buffer's first column.
    Vector2<float> const firstColumn = GridPosition(grid.p00, grid.column, in.left, colMin);

    int64_t const rowLength = int64_t(width) * channels;
    // One spare sample: the vector reads of three-channel pixels store four lanes.
    std::vector<float> frameRow(size_t(colMax - colMin) * size_t(channels) + 1);
    std::vector<int> slotRow(size_t(readY), INT_MIN);
    std::vector<float> summed(static_cast<size_t>(rowLength));
    std::vector<float const*> rows(static_cast<size_t>(readY));
    std::vector<T> scratch;
    SourceReader<T> const reader(source, channels);

    for (int j = 0; j < height; ++j)
    {
        for (int k = 0; k < readY; ++k)
        {
            int const v = yAnchors[size_t(j)] + k;
            int const slot = v % readY;  // v >= 0: anchors lie in the frame
            float* filtered = intermediate.Values(0) + int64_t(slot) * intermediate.rowStep;
            if (slotRow[size_t(slot)] != v)
            {
                // Row v's origin, then the split of its columns into the part
                // read without clamping and the clamped ends.
                float const dv = float(v - in.top);
                Vector2<float> const origin(firstColumn.x + dv * grid.row.x, firstColumn.y + dv * grid.row.y);
                int safeFrom = colMin, safeTo = colMax;
                splitIntoSections(colMin, colMax, origin, GridPosition(origin, grid.column, colMin, colMax), src,
                                  safeFrom, safeTo, grid.column);
                reader.SampleRow(origin, grid.column, colMin, colMin, colMax, safeFrom, safeTo, frameRow.data());
                LanczosFilterRow(frameRow.data(), int64_t(frameRow.size()) - 1, channels, starts.data(),
                                 xKernels.Values(0), xKernels.rowStep, readX, width, filtered);
                slotRow[size_t(slot)] = v;
            }
            rows[size_t(k)] = filtered;
        }
        LanczosFilterColumns(rows.data(), yKernels.Values(0) + int64_t(j) * yKernels.rowStep, readY, rowLength,
                             summed.data());
        StoreRow(destination, tile.top + j, summed.data(), rowLength, scratch);
    }
}

}  // namespace

void splitIntoSections(int first, int end, Vector2<float> const& origin, Vector2<float> const& endPosition,
                       IntRect const& rect, int& sectionStart, int& sectionEnd, Vector2<float> const& step)
{
    // The same positions the rows are sampled at.
    auto const position = [&](int k) { return GridPosition(origin, step, first, k); };
    SplitRow(first, end, InsideWithoutClamping(origin, rect), InsideWithoutClamping(endPosition, rect), rect,
             position, sectionStart, sectionEnd);
}

template <typename T>
void ScaleCropAndRotateImage(Image<T>& destination, Image<T> const& source, IntRect const& /*sourceRect*/,
                             IntRect const& destinationRect, Interpolation interpolation,
                             CropAndRotationParameters crop, IntRect const& reference)
{
    if (destination.area.IsEmpty())
        return;
    if (!DescribesPicture(crop, reference) || destinationRect.IsEmpty())
    {
        FillEmpty(destination);
        return;
    }
    if (!IsUpright(crop))
    {
        ScaleTurnedCrop(destination, source, destinationRect, crop, reference);
        return;
    }

    float const wc = float(reference.Width()), hc = float(reference.Height());
    IntRect const cropRect(FloorHalfUp(crop.topLeft.x * wc), FloorHalfUp(crop.topLeft.y * hc),
                           FloorHalfUp(crop.bottomRight.x * wc), FloorHalfUp(crop.bottomRight.y * hc));
    if (cropRect.IsEmpty())
    {
        FillEmpty(destination);
        return;
    }
    ScaleImage<T>(destination, source, cropRect, destinationRect, interpolation);
}

void ScaleCropAndRotateImage(BFImageBuffer& destination, BFImageBuffer const& source, IntRect const& sourceRect,
                             IntRect const& destinationRect, Interpolation interpolation,
                             CropAndRotationParameters crop, IntRect const& reference)
{
    if (source.bytesPerSample != destination.bytesPerSample)
        return;
    switch (destination.bytesPerSample)
    {
    case 1:
    {
        Image<unsigned char> d(destination);
        ScaleCropAndRotateImage<unsigned char>(d, Image<unsigned char>(source), sourceRect, destinationRect,
                                               interpolation, crop, reference);
        break;
    }
    case 2:
    {
        Image<unsigned short> d(destination);
        ScaleCropAndRotateImage<unsigned short>(d, Image<unsigned short>(source), sourceRect, destinationRect,
                                                interpolation, crop, reference);
        break;
    }
    case 4:
    {
        Image<float> d(destination);
        ScaleCropAndRotateImage<float>(d, Image<float>(source), sourceRect, destinationRect, interpolation, crop,
                                       reference);
        break;
    }
    default:
        break;
    }
}

void ScaleCropAndRotateImageInputAreaDesired(IntRect const& outputArea, IntRect const& /*sourceRect*/,
                                             IntRect const& destinationRect, Interpolation interpolation,
                                             IntRect& inputArea, CropAndRotationParameters crop,
                                             IntRect const& reference)
{
    inputArea = IntRect();
    if (!DescribesPicture(crop, reference) || destinationRect.IsEmpty())
        return;
    CropGeometry const g(crop, reference, destinationRect);
    if (g.frame.IsEmpty())
        return;

    Interpolation const used = IsUpright(crop) ? interpolation : LanczosAdapt;
    IntRect in;
    ScaleImageInputAreaDesired(outputArea, g.frame, destinationRect, used, in);
    if (in.IsEmpty())
        return;

    // The bounding box of the four turned corners, each coordinate rounded.
    SourceGrid const grid(g, in);
    Vector2<float> const corners[4] = {grid.p00, grid.p10, grid.p01, grid.p11};
    int xs[4], ys[4];
    for (int i = 0; i < 4; ++i)
    {
        xs[i] = FloorHalfUp(corners[i].x);
        ys[i] = FloorHalfUp(corners[i].y);
    }
    IntRect area(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
                 *std::max_element(ys, ys + 4));
    int const margin = used == LanczosAdapt
                           ? InputMargin(LanczosAdapt, g.scale, Vector2<int>(g.frame.Width(), g.frame.Height()))
                           : 1;
    area.Expand(margin);
    // Source coordinates start at the reference's top-left corner.
    IntRect const bounds = reference.OffsetToOrigin();
    if (IsUpright(crop))
        area.Intersect(bounds);
    else
        area = HoldEdgeCells(area, bounds);
    inputArea = area;
}

template void ScaleCropAndRotateImage<unsigned char>(Image<unsigned char>&, Image<unsigned char> const&,
                                                     IntRect const&, IntRect const&, Interpolation,
                                                     CropAndRotationParameters, IntRect const&);
template void ScaleCropAndRotateImage<unsigned short>(Image<unsigned short>&, Image<unsigned short> const&,
                                                      IntRect const&, IntRect const&, Interpolation,
                                                      CropAndRotationParameters, IntRect const&);
template void ScaleCropAndRotateImage<float>(Image<float>&, Image<float> const&, IntRect const&, IntRect const&,
                                             Interpolation, CropAndRotationParameters, IntRect const&);

}  // namespace BFImageUtils
