// Forming the mask from the refined classmap: hard and soft masks, the edge
// band, the edge shift and the largest-region filter.
#include "MaskSegmentation.h"

#include "BinaryDilationFilter.h"
#include "BinaryErosionFilter.h"
#include "ConnectedComponents.h"
#include "GPDevice.h"
#include "GrayscaleDilationFilter.h"
#include "GrayscaleErosionFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Forms a subject mask from a classmap of labels, either hard (subject full, everything else zero)
// or soft, where band pixels get a fraction worked out from their colour. generate_mask drives the
// rest: it picks the output image, optionally grows a band of boundary labels and refines it,
// forms the mask, then shifts its edge and filters its regions. The steps pass their results
// through members such as classmap, outImg, processingArea and refinementMethod, so they depend on
// that order. In device mode the same path works on gpuOutImg and deviceClassmap.
constexpr int kMinimumPixels = 25000;

// Coordinate i of a 3 x 3 window, mirrored about the edges of [lo, hi)
// without repeating the edge, then held inside.
inline int mirrored(int i, int lo, int hi)
{
    if (i < lo)
        i = 2 * lo - i;
    else if (i >= hi)
        i = 2 * (hi - 1) - i;
    // The clamp matters only for a range one pixel wide: in [10, 11) index 9 mirrors to 11, which
    // is outside, and is brought back to 10. In [10, 20) index 9 gives 11 and index 20 gives 18
    // without it. The range must not be empty.
    return std::clamp(i, lo, hi - 1);
}

// A null image fails the test, so callers can rely on it as their null check before they
// dereference the image.
bool isMaskPlane(BFImageBufferPtr const& image, int bytes)
{
    return image && image->bytesPerSample == bytes && image->organization.totalChannels == 1;
}

// Copies every sample of from into to over area (both 16-bit, one channel).
void copyPlane(BFImageBuffer const& from, BFImageBuffer& to, IntRect const& area)
{
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<uint16_t>(to, x, y, 0) = *TypedSample<uint16_t>(from, x, y, 0);
}

}  // namespace

bool MaskSegmentation::generate_mask(BFImageBufferPtr hostMask, GPImagePtr deviceMaskImage)
{
    errorCode = 0;
    // On the processor the mask is formed in a copy and written to the
    // caller's image only when every step succeeded.
    BFImageBufferPtr scratch;
    if (deviceMode)
    {
        if (hostMask)
        {
            imgDesc format;
            // The device image is created in the host mask's own format, so the finished mask can
            // be copied back to it at the end.
            if (!isMaskPlane(hostMask, workBytesPerChannel) || !formatOf(*hostMask, format) ||
                !(gpuOutImg = createGPUImage(format)))
            {
                errorCode = 20;
                return false;
            }
        }
        else if (!deviceMaskImage)
        {
            errorCode = 20;
            return false;
        }
        else
        {
            gpuOutImg = deviceMaskImage;
        }
        outArea = gpuOutImg->area();
    }
    else
    {
        if (!hostMask)
        {
            errorCode = 20;
            return false;
        }
        IntRect all;
        scratch = duplicate(hostMask, false, all, 0.0f);
        if (!scratch)
        {
            errorCode = 20;
            return false;
        }
        outImg = scratch;
        outArea = scratch->area;
    }
    // A processing area that reaches beyond the mask is refused, not clipped. The forming steps
    // write only inside this area, so on the processor the other pixels enter the later steps with
    // the caller's values.
    if (!processingArea.EnclosedBy(outArea))
    {
        errorCode = 20;
        return false;
    }
    bool formed = false;
    // The band takes precedence over refinementStage, because refine_edge_band ends by forming the
    // fractional mask itself.
    if (edgeBandEnabled)
        formed = refine_edge_band();
    else if (refinementStage == 2)
        formed = Calculate_fractional_mask();
    else
        formed = Classmap_to_mask();
    if (!formed)
        return false;
    // A NaN shift fails this comparison and skips the step; an infinite one passes it and is
    // turned away inside shift_mask_edge.
    if (std::fabs(edgeShift) > 0.0f && !shift_mask_edge())
        return false;
    if (refinementMethod == 21 && !filter_fragments(outImg, gpuOutImg, false))
        return false;
    // Without host images or a host mask the result simply stays in gpuOutImg, which is then the
    // caller's own image if no host mask was given.
    if (deviceMode)
        return !usesHostImages || !hostMask || copyGPUImage(hostMask, gpuOutImg);
    // This relies on every step leaving its final result in the buffer outImg was pointed at
    // above, not in a replacement image.
    copyPlane(*scratch, *hostMask, hostMask->area);
    return true;
}

// Hard mask: a pixel is full where its label is the subject and zero for any other label, so
// boundary and unclassified pixels count as not subject.
bool MaskSegmentation::Classmap_to_mask()
{
    if (deviceMode)
        return classmap_to_mask_device();
    if (!classmap)
    {
        errorCode = 2;
        return false;
    }
    if (!outImg)
    {
        errorCode = 6;
        return false;
    }
    if (!isMaskPlane(outImg, workBytesPerChannel))
    {
        errorCode = 35;
        return false;
    }
    // maxValue is held to the 16-bit range before the cast, so a larger value becomes 65535 and
    // does not wrap round.
    uint16_t const full = uint16_t(std::clamp(outImg->maxValue, 0, 65535));
    uint16_t const subject = subjectValue;
    IntRect const p = processingArea.Intersection(classmap->area).Intersection(outImg->area);
    BFImageBuffer const& labels = *classmap;
    BFImageBuffer const& out = *outImg;
    int const threads = threadsForArea(p, requestedThreads(), kMinimumPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = p.top; y < p.bottom; ++y)
        for (int x = p.left; x < p.right; ++x)
            *TypedSample<uint16_t>(out, x, y, 0) = *TypedSample<uint16_t>(labels, x, y, 0) == subject ? full : 0;
    return true;
}

// Builds a soft edge by relabelling pixels near the subject's border as boundary, refining those
// and then forming the fractional mask. Stage and method are borrowed members: they are
// overwritten for the refinement and put back after success.
bool MaskSegmentation::refine_edge_band()
{
    keepFrozenLabels = true;
    if (!grow_edge_band())
        return false;
    // The method is saved and replaced only after the band has grown, because grow_edge_band tests
    // the caller's method for 21. It has to be restored later since generate_mask tests for 21
    // again before filtering regions.
    int const method = refinementMethod;
    int const stage = refinementStage;
    refinementStage = 2;
    refinementMethod = 11;
    if (!SegRef_refine())
    {
        refinementMethod = method;
        return false;
    }
    if (!Calculate_fractional_mask())
        return false;
    refinementMethod = method;
    refinementStage = stage;
    return true;
}

// Soft mask: subject pixels are full and background pixels zero, while a boundary pixel is rated
// by where its colour lies between a background and a subject reference colour. The two index
// planes must already hold, for each band pixel, the references to compare with.
bool MaskSegmentation::Calculate_fractional_mask()
{
    if (deviceMode)
        return fractional_mask_device();
    if (!subjectIndices || !backgroundIndices || !classmap || !workingSource)
    {
        errorCode = 8;
        return false;
    }
    if (!isMaskPlane(outImg, workBytesPerChannel))
    {
        errorCode = 35;
        return false;
    }
    float const full = float(outImg->maxValue);
    IntRect const p = processingArea.Intersection(classmap->area).Intersection(outImg->area);
    BFImageBuffer const& labels = *classmap;
    BFImageBuffer const& out = *outImg;
    BFImageBuffer const& src = *workingSource;
    BFImageBuffer const& subjectRef = *subjectIndices;
    BFImageBuffer const& backgroundRef = *backgroundIndices;
    float const* const base = static_cast<float const*>(src.data);
    int64_t const cs = src.channelStep;
    uint16_t const subject = subjectValue, background = backgroundValue, band = boundaryValue;
    // Index values are offsets in floats from the start of the source data, apart from these two
    // markers, which must be tested before an index is used to read a colour.
    int32_t const none = unAssignedIndex;
    int32_t const seed = immutableIndex;
    int const threads = threadsForArea(p, requestedThreads(), kMinimumPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = p.top; y < p.bottom; ++y)
        for (int x = p.left; x < p.right; ++x)
        {
            uint16_t const label = *TypedSample<uint16_t>(labels, x, y, 0);
            uint16_t value = 0;
            if (label == subject)
                value = uint16_t(full);
            else if (label == band)
            {
                int32_t const qb = *TypedSample<int32_t>(backgroundRef, x, y, 0);
                int32_t const qs = *TypedSample<int32_t>(subjectRef, x, y, 0);
                // With no background reference the pixel counts as full subject, and this is
                // tested first, so it holds even if the subject reference is missing too. With a
                // background reference but no subject one, or with the seed marker in either, the
                // value stays 0.
                if (qb == none)
                    value = uint16_t(full);
                else if (qs != none && qb != seed && qs != seed)
                {
                    float const* const P = TypedSample<float>(src, x, y, 0);
                    float l1 = 0.0f, l2 = 0.0f;
                    // Projects the pixel's colour P onto the line from background b to subject s.
                    // With b = 0.2, s = 0.8 and P = 0.5 in all three channels, l1 is 3 x 0.3 x 0.6
                    // = 0.54 and l2 is 3 x 0.36 = 1.08, so the fraction is about one half.
                    for (int c = 0; c < 3; ++c)
                    {
                        float const b = base[qb + c * cs];
                        float const s = base[qs + c * cs];
                        l1 += (P[c * cs] - b) * (s - b);
                        l2 += (s - b) * (s - b);
                    }
                    float fraction = 0.0f;
                    // A negative l1 means the colour lies beyond the background end and stays at
                    // 0; beyond the subject end it is capped at 1. The small addend keeps the
                    // division defined when both references have the same colour, which gives 0.
                    if (l1 >= 0.0f)
                        fraction = std::min(1.0f, l1 / (l2 + 0.000001f));
                    value = uint16_t(fraction * full);
                }
            }
            else if (label == background)
                value = 0;
            *TypedSample<uint16_t>(out, x, y, 0) = value;
        }
    return true;
}

// Grows the mask for a positive edgeShift and shrinks it for a negative one, first with a binary
// pass for the whole pixels and then with a greyscale pass. Shifts of at most 0.01 leave the mask
// alone and count as success.
bool MaskSegmentation::shift_mask_edge()
{
    if (!std::isfinite(edgeShift) || std::fabs(edgeShift) <= 0.01f)
        return true;
    float const shift = std::min(std::fabs(edgeShift), edgeShiftLimit);
    // The fraction is dropped: an edgeShift of -3.7, with a limit above that, gives n = 3 and a
    // binary erosion with element size 2, followed by the greyscale erosion.
    int const n = int(shift);
    bool const grow = edgeShift > 0.0f;
    if (deviceMode)
    {
        deviceMask = gpuOutImg ? createGPUImage(gpuOutImg->descriptor()) : nullptr;
        if (!deviceMask)
        {
            errorCode = 42;
            return false;
        }
        GPImagePtr first = gpuOutImg;
        GPImagePtr scratch = deviceMask;
        bool const ok = grow ? (morph_binary_dilation(first, scratch, n - 1) &&
                                morph_grayscale_dilation(first, scratch, 15, 2.5f))
                             : (morph_binary_erosion(first, scratch, n - 1) &&
                                morph_grayscale_erosion(first, scratch, 15, 2.5f));
        if (!ok)
            return false;
        // The result goes back into the caller's device image object.
        if (first != gpuOutImg && !device_copy_masks(first, gpuOutImg))
            return false;
        return true;
    }
    IntRect all;
    BFImageBufferPtr copy = duplicate(outImg, false, all, 0.0f);
    if (!copy)
    {
        errorCode = 9;
        return false;
    }
    IntRect const area = outImg->area;
    bool ok = true;
    auto binaryStep = [&](MorphologyFilter& filter) {
        copySettingsTo(filter);
        filter.setStructuringElement(true, float(n - 1));
        return filter.apply(*outImg, *copy, area);
    };
    // Below one whole pixel the binary pass is skipped. The greyscale pass then reads the
    // duplicate as it was made, so copy has to start out with the mask's contents.
    if (n >= 1)
    {
        BinaryDilationFilter dilation;
        BinaryErosionFilter erosion;
        ok = grow ? binaryStep(dilation) : binaryStep(erosion);
    }
    if (!ok)
        return false;
    GrayscaleDilationFilter greyDilation;
    GrayscaleErosionFilter greyErosion;
    MorphologyFilter& grey = grow ? static_cast<MorphologyFilter&>(greyDilation) : greyErosion;
    copySettingsTo(grey);
    grey.setMinimumRadius(0.25f);
    grey.setStructuringElement(false, 5.0f);
    // Reads copy and writes outImg, the reverse of the binary pass, so the result ends in the
    // buffer the caller goes on using.
    return grey.apply(*copy, *outImg, area);
}

bool MaskSegmentation::filter_fragments(BFImageBufferPtr hostMask, GPImagePtr deviceMaskImage, bool)
{
    return keepLargestRegion ? keep_largest_region(hostMask, deviceMaskImage) : true;
}

// Works on the processor in both modes: a device mask is downloaded, filtered and uploaded again,
// while a host mask is changed in place.
bool MaskSegmentation::keep_largest_region(BFImageBufferPtr hostMask, GPImagePtr deviceMaskImage)
{
    BFImageBufferPtr target = deviceMode ? downloadImage(deviceMaskImage) : hostMask;
    if (!isMaskPlane(target, 2))
        return false;
    ConnectedComponents components;
    components.setThreadCount(requestedThreads());
    components.isClassmap = false;
    components.backgroundValue = 0;
    // Only pixels strictly above this level count as part of a region. With maxValue 65535 and a
    // fraction of 0.1 the level is 6553, so a pixel of 6553 is left out and one of 6554 is in.
    float const threshold = float(target->maxValue) * fragmentFraction;
    components.maskThreshold = uint16_t(std::clamp(threshold, 0.0f, 65535.0f));
    // No pixel above the threshold: nothing of the mask is kept. Told apart
    // before the run, so that a failing run (no memory) stays a failure.
    IntRect const a = target->area;
    bool anyAbove = false;
    for (int y = a.top; y < a.bottom && !anyAbove; ++y)
    {
        uint16_t const* row = TypedSample<uint16_t>(*target, a.left, y, 0);
        for (int x = 0; x < a.Width() && !anyAbove; ++x)
            anyAbove = row[x * target->pixelStep] > components.maskThreshold;
    }
    if (!anyAbove)
    {
        for (int y = a.top; y < a.bottom; ++y)
            std::memset(TypedSample<uint16_t>(*target, a.left, y, 0), 0, size_t(a.Width()) * 2);
    }
    else if (!components.run(target))
        return false;
    return deviceMode ? uploadImage(target, deviceMaskImage) : true;
}

// ---- The edge band

bool MaskSegmentation::backupClassmap()
{
    if (deviceMode)
    {
        deviceClassmapBackup = deviceClassmap ? duplicate_on_device(deviceClassmap, false, true, IntRect()) : nullptr;
        if (!deviceClassmapBackup)
            errorCode = 41;
        return deviceClassmapBackup != nullptr;
    }
    IntRect all;
    // A full duplicate is needed, not just an empty buffer: the growing steps write only inside
    // the processing area and then swap the two images, so the labels outside it must be right in
    // both.
    classmapBackup = duplicate(classmap, false, all, 0.0f);
    if (!classmapBackup)
        errorCode = 9;
    return classmapBackup != nullptr;
}

// Widens the boundary label one pixel per step. With edgeBandOutside 3 and edgeBandInside 2, a row
// B B B B S S S (background, subject) becomes B, five boundary pixels, S.
bool MaskSegmentation::grow_edge_band()
{
    if (!backupClassmap())
        return false;
    auto step = [this](int search, int bordered, int replacement) {
        bool const ok = deviceMode ? morph_to_boundary_device(search, bordered, replacement)
                                   : morph_to_boundary(search, bordered, replacement);
        if (ok)
        {
            // The step read classmap and wrote classmapBackup, so swapping makes the new labels
            // current and the old ones the next target. After several steps the backup therefore
            // holds the labels before the last step, not the original ones.
            if (deviceMode)
                std::swap(deviceClassmap, deviceClassmapBackup);
            else
                std::swap(classmap, classmapBackup);
        }
        return ok;
    };
    // Only the first step looks for subject neighbours; the later ones extend the boundary it laid
    // down. With edgeBandOutside at 0, the inward steps can start only from boundary labels
    // already in the classmap.
    if (edgeBandOutside > 0)
    {
        if (!step(backgroundValue, subjectValue, boundaryValue))
            return false;
        for (int k = 1; k < edgeBandOutside; ++k)
            if (!step(backgroundValue, boundaryValue, boundaryValue))
                return false;
    }
    for (int k = 0; k < edgeBandInside; ++k)
        if (!step(subjectValue, boundaryValue, boundaryValue))
            return false;
    // A lasso band keeps every step: its frozen labels are not put back.
    if (keepFrozenLabels && refinementMethod != 21)
        return overwrite_frozen_values();
    return true;
}

// Changes each pixel labelled searchLabel to replacement if one of its eight neighbours is
// labelled borderedBy. It reads one image and writes the other, so a pass advances by exactly one
// pixel; working in place would let new labels spread further within the same pass.
bool MaskSegmentation::morph_to_boundary(int searchLabel, int borderedBy, int replacement)
{
    if (deviceMode)
        return morph_to_boundary_device(searchLabel, borderedBy, replacement);
    if (!classmap || !classmapBackup)
        return true;
    BFImageBuffer const& in = *classmap;
    BFImageBuffer const& out = *classmapBackup;
    IntRect const p = processingArea.Intersection(in.area).Intersection(out.area);
    if (p.IsEmpty())
        return true;
    uint16_t const search = uint16_t(searchLabel), border = uint16_t(borderedBy), put = uint16_t(replacement);
    // Pixels inside this rectangle have all their neighbours in the area and skip the mirroring;
    // the outermost rows and columns need it.
    IntRect const inner = p.Expanded(-1);
    auto apply = [&](int x, int y, bool edge) {
        uint16_t const v = *TypedSample<uint16_t>(in, x, y, 0);
        uint16_t result = v;
        if (v == search)
        {
            for (int dy = -1; dy <= 1 && result == v; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    int const nx = edge ? mirrored(x + dx, p.left, p.right) : x + dx;
                    int const ny = edge ? mirrored(y + dy, p.top, p.bottom) : y + dy;
                    if (*TypedSample<uint16_t>(in, nx, ny, 0) == border)
                    {
                        result = put;
                        break;
                    }
                }
        }
        *TypedSample<uint16_t>(out, x, y, 0) = result;
    };
    // A pixel can change only within one pixel of a bordered-by label (the
    // mirrored neighbours lie within one pixel too): per row, the columns
    // between the first and the last such label; the rest is copied.
    int const rows = p.Height();
    // A row without the label keeps first = p.right and last = p.left - 1, which have no effect on
    // the minimum and maximum taken over three rows below.
    std::vector<int> first(size_t(rows), p.right), last(size_t(rows), p.left - 1);
    int const threads = threadsForArea(p, requestedThreads(), kMinimumPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = p.top; y < p.bottom; ++y)
        for (int x = p.left; x < p.right; ++x)
            if (*TypedSample<uint16_t>(in, x, y, 0) == border)
            {
                first[size_t(y - p.top)] = std::min(first[size_t(y - p.top)], x);
                last[size_t(y - p.top)] = x;
            }
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = p.top; y < p.bottom; ++y)
    {
        for (int x = p.left; x < p.right; ++x)
            *TypedSample<uint16_t>(out, x, y, 0) = *TypedSample<uint16_t>(in, x, y, 0);
        // Over columns 0 to 99, three rows without the label leave from = 100 and to = -1, so the
        // loop below would run from 99 to 0 and does nothing. A label only at column 40 gives 39
        // to 41.
        int from = p.right, to = p.left - 1;
        for (int r = std::max(p.top, y - 1); r <= std::min(p.bottom - 1, y + 1); ++r)
        {
            from = std::min(from, first[size_t(r - p.top)]);
            to = std::max(to, last[size_t(r - p.top)]);
        }
        bool const edgeRow = inner.IsEmpty() || y < inner.top || y >= inner.bottom;
        for (int x = std::max(p.left, from - 1); x <= std::min(p.right - 1, to + 1); ++x)
            apply(x, y, edgeRow || x < inner.left || x >= inner.right);
    }
    return true;
}

// Puts the background and subject labels of frozenClassmap back into the classmap, which takes
// those pixels out of the band again. Any other frozen value leaves the current label as it is.
bool MaskSegmentation::overwrite_frozen_values()
{
    if (deviceMode)
        return overwrite_frozen_values_device();
    if (!classmap || !frozenClassmap)
    {
        errorCode = 1;
        return false;
    }
    BFImageBuffer const& labels = *classmap;
    BFImageBuffer const& frozen = *frozenClassmap;
    IntRect const p = processingArea.Intersection(labels.area).Intersection(frozen.area);
    uint16_t const b = backgroundValue, s = subjectValue;
    int const threads = threadsForArea(p, requestedThreads(), kMinimumPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = p.top; y < p.bottom; ++y)
        for (int x = p.left; x < p.right; ++x)
        {
            uint16_t const f = *TypedSample<uint16_t>(frozen, x, y, 0);
            if (f == b || f == s)
                *TypedSample<uint16_t>(labels, x, y, 0) = f;
        }
    return true;
}
