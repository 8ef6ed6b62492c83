/*
 * Answers questions about the document from a host record, without changing it or keeping state.
 * Channel questions prefer the plane counts by kind; a count total of 0 means they are
 * unavailable, and the answer then comes from the record's plane numbers, its transparency flag or
 * its image mode. Selection questions read filterCase, and the two rectangles choose between
 * 16-bit and 32-bit fields as RecordRects directs. Callers must pass a record that is not null.
 */
#include "DocumentQueries.h"

#include "RecordRects.h"

namespace hostplugin {

namespace {

// The counts by kind exist only in a record long enough for them.
struct Counts
{
    int layer = 0, transparency = 0, masks = 0, invertedMasks = 0, nonLayer = 0;

    // Masks are left out here, so a layer with 3 colour planes, 1 transparency plane and 1 mask
    // gives 4, and 5 in sumWithMasks().
    int sum() const { return layer + transparency + nonLayer; }
    int sumWithMasks() const { return sum() + masks + invertedMasks; }
};

Counts inputCounts(const LvFilterRecord* r)
{
    // The zeros returned for a short record are what sends callers to their fallbacks.
    if (!RecordRects::hasExtendedFields(r))
        return {};
    return Counts{r->inLayerPlanes, r->inTransparencyMask, r->inLayerMasks, r->inInvertedLayerMasks,
                  r->inNonLayerPlanes};
}

Counts outputCounts(const LvFilterRecord* r)
{
    if (!RecordRects::hasExtendedFields(r))
        return {};
    return Counts{r->outLayerPlanes, r->outTransparencyMask, r->outLayerMasks, r->outInvertedLayerMasks,
                  r->outNonLayerPlanes};
}

int outputPlanes(const LvFilterRecord* r)
{
    // An outPlanes of 0 or less is taken as "same as the input".
    return r->outPlanes > 0 ? r->outPlanes : r->planes;
}

// The layer's transparency plane, by the counts or, without them, by the
// record's own flag.
bool inputTransparency(const LvFilterRecord* r)
{
    const Counts in = inputCounts(r);
    return in.sum() != 0 ? in.transparency == 1 : r->hasTransparency != 0;
}

// Without output counts the output keeps a transparency plane when it takes
// more planes than the input's colour planes.
bool outputTransparency(const LvFilterRecord* r)
{
    const Counts out = outputCounts(r);
    if (out.sum() != 0)
        return out.transparency == 1;
    // With 4 input planes including transparency, the colour planes number 3: an output of 4
    // planes keeps transparency (4 > 3), one of 3 does not.
    return outputPlanes(r) > DocumentQueries::inputChannels(r) - (inputTransparency(r) ? 1 : 0);
}

} // namespace

int DocumentQueries::inputChannels(const LvFilterRecord* r)
{
    const int n = inputCounts(r).sum();
    return n != 0 ? n : r->planes;
}

int DocumentQueries::outputChannels(const LvFilterRecord* r)
{
    const int n = outputCounts(r).sum();
    return n != 0 ? n : outputPlanes(r);
}

int DocumentQueries::inputChannelsWithLayerMask(const LvFilterRecord* r)
{
    const int n = inputCounts(r).sumWithMasks();
    return n != 0 ? n : r->planes;
}

int DocumentQueries::outputChannelsWithLayerMask(const LvFilterRecord* r)
{
    const int n = outputCounts(r).sumWithMasks();
    return n != 0 ? n : outputPlanes(r);
}

int DocumentQueries::colorChannels(const LvFilterRecord* r)
{
    const Counts in = inputCounts(r);
    // Transparency and masks are left out, so 3 layer planes plus 1 transparency plane give 3. If
    // both terms are 0, the image mode decides.
    const int n = in.layer + in.nonLayer;
    return n != 0 ? n : colorChannelsGuess(r);
}

int DocumentQueries::colorChannelsWithLayerMask(const LvFilterRecord* r)
{
    const Counts in = inputCounts(r);
    const int n = in.layer + in.masks + in.invertedMasks + in.nonLayer;
    return n != 0 ? n : colorChannelsGuess(r);
}

int DocumentQueries::colorChannelsGuess(const LvFilterRecord* r)
{
    // Judges by image mode alone. Multichannel has no fixed number of colours, so all its planes
    // count; a mode not listed is taken to have three.
    switch (r->imageMode)
    {
    case 1:  // grey
    case 8:  // duotone
    case 10: // grey 16
    case 15: // duotone 16
    case 17: // grey 32
        return 1;
    case 4:  // CMYK
    case 13: // CMYK 64
        return 4;
    case 7:  // multichannel
    case 14: // deep multichannel
        return r->planes;
    default:
        return 3;
    }
}

bool DocumentQueries::inOpacity(const LvFilterRecord* r)
{
    // With neither counts nor planes there is nothing to judge by, and the answer is false
    // whatever the transparency flag says.
    return (inputCounts(r).sum() != 0 || r->planes != 0) && inputTransparency(r);
}

bool DocumentQueries::hasOpacity(const LvFilterRecord* r)
{
    return (outputCounts(r).sum() != 0 || r->planes != 0) && outputTransparency(r);
}

bool DocumentQueries::inAlpha(const LvFilterRecord* r)
{
    if (inputCounts(r).sum() != 0 || r->planes != 0)
        return inputTransparency(r);
    return inputChannels(r) - colorChannelsGuess(r) == 1;
}

bool DocumentQueries::outAlpha(const LvFilterRecord* r)
{
    if (outputCounts(r).sum() != 0 || r->planes != 0)
        return outputTransparency(r);
    // Reached only when counts and planes are both 0, so outPlanes decides: 4 output planes in a
    // three-colour mode leave 1 over, hence alpha. hasOpacity() answers false for the same record.
    return outputChannels(r) - colorChannelsGuess(r) == 1;
}

bool DocumentQueries::hasLayerMask(const LvFilterRecord* r)
{
    // A record without the extended fields gives zero counts and so reports no mask.
    const Counts in = inputCounts(r);
    return in.masks == 1 || in.invertedMasks == 1;
}

int DocumentQueries::colorSpaceChannels(int32_t colourModel)
{
    // These are the channel's colour models, not the record's image modes: 4 is grey here but CMYK
    // in colorChannelsGuess().
    switch (colourModel)
    {
    case 4: // grey
        return 1;
    case 2: // CMYK
        return 4;
    default:
        return 3;
    }
}

int DocumentQueries::bitsPerChannel(const LvFilterRecord* r)
{
    // A depth of 0 is read as 8 bits, here and in bytesPerChannel(); 16 gives 2 bytes there.
    return r->depth == 0 ? 8 : r->depth;
}

int DocumentQueries::bytesPerChannel(const LvFilterRecord* r)
{
    return r->depth == 0 ? 1 : r->depth / 8;
}

bool DocumentQueries::filteringEntireImage(const LvFilterRecord* r)
{
    switch (r->filterCase)
    {
    case lvCaseFlatImage:
    case lvCaseEditableTransparency:
    case lvCaseProtectedTransparency:
        return true;
    case lvCaseFlatImageWithSelection:
    case lvCaseEditableTransparencyWithSelection:
    case lvCaseProtectedTransparencyWithSelection:
        // A selection case counts as the entire image only when the record has no mask.
        return r->haveMask == 0;
    default:
        return false;
    }
}

bool DocumentQueries::backgroundNoSelection(const LvFilterRecord* r)
{
    return r->filterCase == lvCaseFlatImage;
}

bool DocumentQueries::backgroundLayer(const LvFilterRecord* r)
{
    return r->filterCase == lvCaseFlatImage || r->filterCase == lvCaseFlatImageWithSelection;
}

bool DocumentQueries::selectionExists(const LvFilterRecord* r)
{
    return r->filterCase == lvCaseFlatImageWithSelection || r->filterCase == lvCaseEditableTransparencyWithSelection ||
           r->filterCase == lvCaseProtectedTransparencyWithSelection;
}

bool DocumentQueries::layerWithoutSelection(const LvFilterRecord* r)
{
    // Not the opposite of selectionExists(): a flat image without a selection, or a case not
    // listed in either, is false in both.
    return r->filterCase == lvCaseEditableTransparency || r->filterCase == lvCaseProtectedTransparency;
}

bool DocumentQueries::floatingSelection(const LvFilterRecord* r)
{
    return RecordRects::hasExtendedFields(r) && r->isFloating != 0;
}

WireRect DocumentQueries::actualImageSize(const LvFilterRecord* r)
{
    if (!RecordRects::hasExtendedFields(r))
        return WireRect();
    const bool wide = RecordRects::using32Bit(r);
    const bool floating = r->isFloating != 0;
    // While a selection floats, the document's size is in wholeSize and imageSize is the floating
    // piece's, as actualFilterRect() uses it. A record without the extended fields got a default
    // rectangle above.
    const int32_t w = wide ? (floating ? r->wholeSize.h : r->imageSize.h)
                           : (floating ? r->wholeSize16.h : r->imageSize16.h);
    const int32_t h = wide ? (floating ? r->wholeSize.v : r->imageSize.v)
                           : (floating ? r->wholeSize16.v : r->imageSize16.v);
    return WireRect::fromLTRB(0, 0, w, h);
}

WireRect DocumentQueries::actualFilterRect(const LvFilterRecord* r)
{
    if (floatingSelection(r))
    {
        const bool wide = RecordRects::using32Bit(r);
        // The sums are formed in 64 bits so that adding position and size cannot overflow before
        // narrowing. A piece at (10, 20) of 100 by 50 gives left 10, top 20, right 110, bottom 70.
        const int64_t left = wide ? r->floatCoord.h : r->floatCoord16.h;
        const int64_t top = wide ? r->floatCoord.v : r->floatCoord16.v;
        const int64_t width = wide ? r->imageSize.h : r->imageSize16.h;
        const int64_t height = wide ? r->imageSize.v : r->imageSize16.v;
        return WireRect::fromLTRB(int32_t(left), int32_t(top), int32_t(left + width), int32_t(top + height));
    }
    // Without a floating selection the record's own filter rectangle is the answer, also for a
    // record lacking the extended fields.
    const LvRect32 f = RecordRects::get(r, RecordRects::Which::Filter);
    return WireRect::fromLTRB(f.left, f.top, f.right, f.bottom);
}

} // namespace hostplugin
