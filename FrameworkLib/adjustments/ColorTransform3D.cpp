/*
 * Applies colour edits to float images by way of lookup tables in lightness, chroma and hue. For
 * each edit, loadEdit() stores the source and target regions, buildTables() samples them into
 * three weight and three mapping tables, and transformRun() blends the pixels through those
 * tables. The tables and the loaded pair are shared state that the next edit overwrites, so each
 * edit has to finish its rows before another is loaded. apply() is the entry for pixels and
 * reaches them through run() and applyEditList().
 */
#include "ColorTransform3D.h"

#include "ColorSpaceConversion.h"
#include "ColorSpaceRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace ColorSpaceRows;

namespace {

constexpr float kPi = 3.14159265f;

// The angle from `from` to `to` along the shorter arc, in -π .. π.
float shortestTurn(float from, float to)
{
    // fmod leaves a value strictly between -2π and 2π, so one correction is enough. From 0.5 to
    // 6.0 the difference 5.5 exceeds π and becomes about -0.78, the short way back across 0.
    float d = std::fmod(to - from, HuePoints::kTwoPi);
    if (d > kPi)
        d -= HuePoints::kTwoPi;
    else if (d < -kPi)
        d += HuePoints::kTwoPi;
    return d;
}

float onCircle(float hue)
{
    // fmod keeps the sign of its input, so a negative hue needs one turn added: -0.5 becomes about
    // 5.78.
    float h = std::fmod(hue, HuePoints::kTwoPi);
    if (h < 0.0f)
        h += HuePoints::kTwoPi;
    return h;
}

// The runs below read and write three floats per pixel, hence the float test and the minimum of
// three colour channels.
bool sameFloatPixels(const BFImageBuffer& a, const BFImageBuffer& b)
{
    return isFloatImage(a) && isFloatImage(b) && a.organization.colorChannels == b.organization.colorChannels
           && a.organization.colorChannels >= 3 && a.organization.hasAlpha == b.organization.hasAlpha;
}

} // namespace

ColorTransform3D::ColorTransform3D() = default;

ColorTransform3D::~ColorTransform3D()
{
    // The table buffers belong to this object and are freed here.
    releaseTables();
}

bool ColorTransform3D::setColorEdits(const ColorEditList& edits)
{
    if (edits.numEdits() == 0)
        return false;
    editList = edits;
    return true;
}

// Stores one pair as the current edit, without touching the tables. The target's outer lightness
// and chroma points are held to the table ranges; hue is left alone because it wraps round.
void ColorTransform3D::loadEdit(const LCHpod& from, const LCHpod& to, bool lumReversed, bool satReversed,
                                bool hueReversed)
{
    hueFrom = from.hue;
    satFrom = from.sat;
    lumFrom = from.lum;
    hueTo = to.hue;
    satTo = to.sat;
    lumTo = to.lum;
    lumMappingReversed = lumReversed;
    satMappingReversed = satReversed;
    hueMappingReversed = hueReversed;
    lumTo.clampOuterPoints(0.0f, kLumRange);
    satTo.clampOuterPoints(0.0f, kSatRange);
}

bool ColorTransform3D::setEdit(const LCHpod& from, const LCHpod& to, bool lumReversed, bool satReversed,
                               bool hueReversed)
{
    loadEdit(from, to, lumReversed, satReversed, hueReversed);
    return hasEffect() && buildTables();
}

bool ColorTransform3D::pairHasEffect(const LCHpod& from, const LCHpod& to, bool lumReversed, bool satReversed,
                                     bool hueReversed)
{
    return from.hue.isRestricting() || from.sat.isRestricting() || from.lum.isRestricting()
           || to.hue.isRestricting() || to.sat.isRestricting() || to.lum.isRestricting() || lumReversed
           || satReversed || hueReversed;
}

// With a list stored, the answer covers the whole list, and one pair with an effect is enough. The
// loaded pair counts only while the list is empty.
bool ColorTransform3D::hasEffect() const
{
    if (editList.numEdits() == 0)
        return pairHasEffect(LCHpod{hueFrom, satFrom, lumFrom}, LCHpod{hueTo, satTo, lumTo}, lumMappingReversed,
                             satMappingReversed, hueMappingReversed);
    for (int i = 0; i < editList.numEdits(); ++i) {
        ColorEdit edit;
        editList.colorEditAt(i, edit);
        if (pairHasEffect(edit.from, edit.to, edit.lumMappingReversed, edit.satMappingReversed,
                          edit.hueMappingReversed))
            return true;
    }
    return false;
}

bool ColorTransform3D::buildTables()
{
    // Both ends of each range have an entry, so 10001 entries make 10000 steps: lightness advances
    // by 0.0001 and chroma by 0.0002, and entry 5000 stands for lightness 0.5 and chroma 1.0.
    const bool ready = lumWeight.Init(kTableSize, kLumRange) && lumMap.Init(kTableSize, kLumRange)
                       && satWeight.Init(kTableSize, kSatRange) && satMap.Init(kTableSize, kSatRange)
                       && hueWeight.Init(kTableSize, kHueRange) && hueMap.Init(kTableSize, kHueRange);
    if (!ready || !lumWeight.data || !lumMap.data || !satWeight.data || !satMap.data || !hueWeight.data
        || !hueMap.data)
        return false;
    // Hues are mapped between the two curves with their rises moved to 0.
    const HuePoints sourceHues = HuePoints::normalized(hueFrom);
    const HuePoints targetHues = HuePoints::normalized(hueTo);
    const float last = float(kTableSize - 1);
    for (int i = 0; i < kTableSize; ++i) {
        const float l = float(i) * (kLumRange / last);
        lumWeight.data[i] = lumFrom.membership(l);
        lumMap.data[i] = lumTo.mapValue(lumFrom, lumMappingReversed, l);
        const float c = float(i) * (kSatRange / last);
        satWeight.data[i] = satFrom.membership(c);
        satMap.data[i] = satTo.mapValue(satFrom, satMappingReversed, c);
        const float h = float(i) * (kHueRange / last);
        hueWeight.data[i] = hueFrom.circularMembership(h);
        // The normalised curves have lost their position on the circle, so the original starting
        // hues are passed along with them.
        hueMap.data[i] = targetHues.mapHue(sourceHues, hueMappingReversed, h, hueFrom.min(), hueTo.min());
    }
    return true;
}

// Clearing the pointer and size after the delete makes a repeated call harmless, for instance an
// explicit release followed by the destructor.
bool ColorTransform3D::releaseTables()
{
    for (FloatTable* table : {&lumWeight, &satWeight, &hueWeight, &lumMap, &satMap, &hueMap}) {
        delete[] table->data;
        table->data = nullptr;
        table->size = 0;
    }
    return true;
}

float ColorTransform3D::tableAt(const FloatTable& table, float v, bool angles)
{
    // Only NaN differs from itself. It is caught here because it could not be turned into an
    // index.
    if (!(v == v))
        return table.data[0];
    const float p = v / (table.range / float(table.size - 1));
    // The fraction is taken before the index is held to the table, so a
    // value beyond the range reads between the last two entries.
    const float whole = std::trunc(p);
    const float f = p - whole;
    // The index stops at size - 2 so that entry i + 1 exists. For lightness 0.50005, p is about
    // 5000.5, which gives index 5000 and a fraction of one half: the mean of entries 5000 and
    // 5001.
    const int i = whole <= 0.0f ? 0 : (whole >= float(table.size - 2) ? table.size - 2 : int(whole));
    const float a = table.data[i], b = table.data[i + 1];
    // Mapped hues may cross 2π between two entries: interpolate round the circle.
    return angles ? onCircle(a + f * shortestTurn(a, b)) : a * (1.0f - f) + b * f;
}

void ColorTransform3D::transformRun(const float* source, float* destination, int count, int sourceStep,
                                    int destinationStep, bool force) const
{
    for (int k = 0; k < count; ++k) {
        const float* in = source + int64_t(k) * sourceStep;
        float* out = destination + int64_t(k) * destinationStep;
        // All three values are read before any is written, so source and destination may be the
        // same run when their steps are equal.
        const float l = in[0], c = in[1], h = in[2];
        // The weights multiply, so a colour outside the source region in just one dimension gets
        // weight 0. With weight 0.5, lightness 0.4 and a mapped value of 0.6, the result is 0.5.
        const float w = tableAt(lumWeight, l) * tableAt(satWeight, c) * tableAt(hueWeight, h);
        if (!force && !(w > 0.0f))
            continue;
        out[0] = (1.0f - w) * l + w * tableAt(lumMap, l);
        out[1] = (1.0f - w) * c + w * tableAt(satMap, c);
        // Around the circle: 6.2 halfway to 0.1 is just past 0, not 3.15.
        out[2] = onCircle(h + w * shortestTurn(h, tableAt(hueMap, h, true)));
    }
}

bool ColorTransform3D::applySingleEdit()
{
    const BFImageBuffer& input = *inImg;
    BFImageBuffer& output = *outImg;
    if (!sameFloatPixels(input, output))
        return false;
    ColorSpaceConversion& engine = ColorSpaceConversion::instance();
    const IntRect region = processingArea.Intersection(input.area).Intersection(output.area);
    const int width = region.Width();
    const int channels = input.organization.totalChannels;
    for (int y = region.top; y < region.bottom; ++y) {
        const float* in = pixelAt<float>(input, region.left, y);
        float* out = pixelAt<float>(output, region.left, y);
        const int step = int(output.pixelStep);
        // Whole pixels are copied first, so alpha comes across too and the conversions can then
        // work in place on the output.
        for (int k = 0; k < width; ++k)
            std::copy(in + int64_t(k) * input.pixelStep, in + int64_t(k) * input.pixelStep + channels,
                      out + int64_t(k) * step);
        engine.ProPhotoToLCHRun(out, out, width, step, step);
        transformRun(out, out, width, step, step, true);
        engine.LCHToProPhotoRun(out, out, width, step, step);
    }
    return true;
}

bool ColorTransform3D::applyEditList()
{
    const int n = editList.numEdits();
    if (n == 0)
        return false;
    if (n == 1) {
        ColorEdit edit;
        editList.colorEditAt(0, edit);
        if (!edit.isActive())
            return false;
        readFromDestination = false;
        loadEdit(edit.from, edit.to, edit.lumMappingReversed, edit.satMappingReversed, edit.hueMappingReversed);
        return hasEffect() && buildTables() && applySingleEdit();
    }

    // Finds the first and last active edits, which have special duties below. A later active edit
    // with compositing mode 0 starts from the input's colours again, so those have to be kept.
    int first = -1, last = -1;
    bool keepInput = false;
    for (int i = 0; i < n; ++i) {
        ColorEdit edit;
        editList.colorEditAt(i, edit);
        if (!edit.isActive())
            continue;
        if (first < 0)
            first = i;
        else if (edit.compositingMode == 0)
            keepInput = true;
        last = i;
    }

    const BFImageBuffer& input = *inImg;
    BFImageBuffer& output = *outImg;
    if (!sameFloatPixels(input, output))
        return false;
    ColorSpaceConversion& engine = ColorSpaceConversion::instance();
    if (first < 0)
        return engine.copy_opacity(input, output);

    const IntRect region = processingArea.Intersection(input.area).Intersection(output.area);
    const int width = region.Width();
    const int inStep = int(input.pixelStep);
    const int outStep = int(output.pixelStep);
    // The input's colours in LCh, kept whole when a later edit needs them.
    std::vector<float> kept;
    if (keepInput) {
        // Three floats per pixel, packed without gaps; negative sizes count as empty. The copy is
        // filled before any output row is written, so it holds the input's colours even if both
        // images share memory.
        kept.resize(size_t(std::max(width, 0)) * 3 * size_t(std::max(region.Height(), 0)));
        for (int y = region.top; y < region.bottom; ++y)
            engine.ProPhotoToLCHRun(pixelAt<float>(input, region.left, y),
                                    kept.data() + size_t(y - region.top) * 3 * size_t(width), width, inStep, 3);
    }
    std::vector<float> row(size_t(std::max(width, 0)) * 3);

    for (int i = first; i <= last; ++i) {
        ColorEdit edit;
        editList.colorEditAt(i, edit);
        if (!edit.isActive())
            continue;
        loadEdit(edit.from, edit.to, edit.lumMappingReversed, edit.satMappingReversed, edit.hueMappingReversed);
        if (!hasEffect() || !buildTables())
            return false;
        // The output holds no LCh colours before the first active edit, so that edit writes every
        // pixel, even those of weight 0. Later edits write only weighted pixels and leave earlier
        // results standing elsewhere.
        const bool firstEdit = i == first;
        // Mode 1 stacks an edit on the result so far, which is read back from the output.
        readFromDestination = !firstEdit && edit.compositingMode == 1;
        for (int y = region.top; y < region.bottom; ++y) {
            float* out = pixelAt<float>(output, region.left, y);
            const float* colours;
            if (readFromDestination) {
                colours = out;
            } else if (keepInput) {
                colours = kept.data() + size_t(y - region.top) * 3 * size_t(width);
            } else {
                engine.ProPhotoToLCHRun(pixelAt<float>(input, region.left, y), row.data(), width, inStep, 3);
                colours = row.data();
            }
            // The kept colours and the row buffer are packed in threes, while the output keeps its
            // own pixel step.
            transformRun(colours, out, width, colours == out ? outStep : 3, outStep, firstEdit);
            // Between edits the output rows stay in LCh, which mode 1 relies on; converting
            // earlier would feed RGB values to the next edit's tables.
            if (i == last)
                engine.LCHToProPhotoRun(out, out, width, outStep, outStep);
        }
    }
    // transformRun() writes three floats per pixel, so the opacity is brought over separately.
    return engine.copy_opacity(input, output);
}

bool ColorTransform3D::run()
{
    if (!inImg || !outImg)
        return false;
    const PixelOrganization& in = inImg->organization;
    const PixelOrganization& out = outImg->organization;
    // A single-channel colour model is accepted against any other model; the channel counts still
    // have to agree.
    const bool modelsMatch = in.colorModel == out.colorModel || in.colorModel == ColorModelSingleChannel
                             || out.colorModel == ColorModelSingleChannel;
    const bool sameAlphaLayout =
        in.hasAlpha == out.hasAlpha && (!in.hasAlpha || (in.alphaLast == out.alphaLast && in.alphaMode == out.alphaMode));
    if (!modelsMatch || in.colorChannels != out.colorChannels || !sameAlphaLayout
        || in.totalChannels != out.totalChannels || inImg->bytesPerSample != 4 || outImg->bytesPerSample != 4)
        return false;
    return editList.numEdits() == 0 || applyEditList();
}

// Gives false when nothing has an effect. Pixels are processed in compute mode 2 only; in other
// modes true just reports that there is an effect.
bool ColorTransform3D::apply()
{
    if (!hasEffect())
        return false;
    if (computeMode != 2)
        return true;
    processorRun = 1;
    return run();
}
