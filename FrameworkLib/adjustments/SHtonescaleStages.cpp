// The tone scaling's pixel stages on the work images.
#include "SHtonescale.h"

#include "BFImageBuffer.h"

#include <algorithm>

// Covers what the curve stages share; the pedestal image and the ATA and ASR tables are checked by
// the stages that read them.
bool SHtonescale::ready_for_stages() const
{
    return inImg && lccImage && luminanceImage && tscTable.hasData();
}

// Has to run first and once per image: it reads luminance from channel 0 of lccImage and leaves
// the difference dL there, which the curve stages later subtract. A second run would take dL for
// luminance.
bool SHtonescale::calc_luminance_adjusted_signal()
{
    if (!inImg || !lccImage || !luminanceImage)
        return false;
    for_rows(8, [&](int y) { luminance_adjusted_row(y); });
    return true;
}

// With floor 500 and limit 300, a luminance of 1000 and a largest channel of 1200 give dL 200 and
// a stored signal of 1200; a largest channel of 1500 gives dL 300 and a signal of 1300. The signal
// minus dL is thus the floored luminance again.
void SHtonescale::luminance_adjusted_row(int y)
{
    float const limit = CvPerStop * lasLimit;
    float const floor = floorCv;
    BFImageBuffer const& input = *inImg;
    int const left = lccImage->area.left;
    float const* rgb = TypedSample<float>(input, left, y, 0);
    float* lcc = TypedSample<float>(*lccImage, left, y, 0);
    float* lum = TypedSample<float>(*luminanceImage, left, y, 0);
    for (int i = 0; i < lccImage->Width(); ++i)
    {
        float const* p = rgb + i * input.pixelStep;
        float* q = lcc + i * lccImage->pixelStep;
        float X = std::max(p[0], std::max(p[1], p[2]));
        float L = q[0];
        float dL;
        if (L < floor)
        {
            dL = X - floor;
            if (dL < 0.0f)
            {
                dL = 0.0f;
                X = floor;
            }
            L = floor;
        }
        else
            dL = X - L;
        // Just the upper side is limited, so above the floor a negative dL passes through.
        q[0] = std::min(dL, limit);
        lum[i * luminanceImage->pixelStep] = dL > limit ? L + limit : X;
    }
}

// Channel 0 stays untouched. The source is read at the coordinates of lccImage, so it has to cover
// that area.
bool SHtonescale::scale_chroma(FunctionTable const& table, BFImageBufferPtr const& source)
{
    if (!lccImage || !source || !table.hasData())
        return false;
    for_rows(8, [&](int y) { scale_chroma_row(table, *source, y); });
    return true;
}

void SHtonescale::scale_chroma_row(FunctionTable const& table, BFImageBuffer const& source, int y)
{
    int const left = lccImage->area.left;
    float const* v = TypedSample<float>(source, left, y, 0);
    float* q = TypedSample<float>(*lccImage, left, y, 0);
    for (int i = 0; i < lccImage->Width(); ++i, q += lccImage->pixelStep)
    {
        float const d = table.lookup(v[i * source.pixelStep]);
        q[1] *= d;
        q[2] *= d;
    }
}

// Having both ends switched off counts as success, because build_desaturation_table makes no table
// in that case.
bool SHtonescale::apply_Desaturation()
{
    if (!shadowDesaturation && !highlightDesaturation)
        return true;
    return scale_chroma(desaturationTable, usePedestal ? pedestalImage : luminanceImage);
}

bool SHtonescale::apply_TSC_without_pedestal()
{
    if (!ready_for_stages() || !asrWithoutPedestalTable.hasData())
        return false;
    for_rows(8, [&](int y) { tsc_without_pedestal_row(y); });
    return true;
}

void SHtonescale::tsc_without_pedestal_row(int y)
{
    float const low = tscTable.inputMinimum, high = tscTable.inputMaximum;
    int const left = lccImage->area.left;
    float const* lum = TypedSample<float>(*luminanceImage, left, y, 0);
    float* q = TypedSample<float>(*lccImage, left, y, 0);
    for (int i = 0; i < lccImage->Width(); ++i, q += lccImage->pixelStep)
    {
        float const X = lum[i * luminanceImage->pixelStep];
        // Channel 0 still holds dL here. A curve value of 1100 with dL 200 becomes 900, before the
        // limits of the table's input range apply.
        q[0] = std::min(std::max(tscTable.lookup(X) - q[0], low), high);
        float const s = asrWithoutPedestalTable.lookup(X);
        q[1] *= s;
        q[2] *= s;
    }
}

namespace {

// L' = ATA(P) (X - P) + TSC(P) - dL for one row, with the chroma scaled by
// ASR(P) when asr is given.
void pedestalRow(float const* pedestal, int pedestalStep, float const* lum, int lumStep, float* lcc, int lccStep,
                 int width, FunctionTable const& tsc, FunctionTable const& ata, FunctionTable const* asr)
{
    for (int i = 0; i < width; ++i, lcc += lccStep)
    {
        float const P = pedestal[i * pedestalStep];
        float const X = lum[i * lumStep];
        // With P 1000, X 1100, a texture gain of 1.5, a curve value of 900 and dL 50, the result
        // is 150 + 900 - 50 = 1000. The old channel 0 is read before it is overwritten.
        lcc[0] = ata.lookup(P) * (X - P) + tsc.lookup(P) - lcc[0];
        if (asr)
        {
            float const s = asr->lookup(P);
            lcc[1] *= s;
            lcc[2] *= s;
        }
    }
}

}  // namespace

bool SHtonescale::apply_compressive_TSC_with_pedestal()
{
    if (!ready_for_stages() || !pedestalImage || !ataTable.hasData())
        return false;
    for_rows(8, [&](int y) { tsc_with_pedestal_row(y, false); });
    return true;
}

// Needs asrTable as well, since this variant scales the chroma in the same pass.
bool SHtonescale::apply_expansive_TSC_with_pedestal()
{
    if (!ready_for_stages() || !pedestalImage || !ataTable.hasData() || !asrTable.hasData())
        return false;
    for_rows(8, [&](int y) { tsc_with_pedestal_row(y, true); });
    return true;
}

void SHtonescale::tsc_with_pedestal_row(int y, bool expansive)
{
    int const left = lccImage->area.left;
    // The null table pointer is what makes the compressive variant leave the chroma alone.
    pedestalRow(TypedSample<float>(*pedestalImage, left, y, 0), int(pedestalImage->pixelStep),
                TypedSample<float>(*luminanceImage, left, y, 0), int(luminanceImage->pixelStep),
                TypedSample<float>(*lccImage, left, y, 0), int(lccImage->pixelStep), lccImage->Width(), tscTable,
                ataTable, expansive ? &asrTable : nullptr);
}

// Indexes by luminance, not by the pedestal. The expansive pedestal stage applies the same table,
// so using both on one image would scale the chroma twice.
bool SHtonescale::apply_Adaptive_Saturation()
{
    return scale_chroma(asrTable, luminanceImage);
}

// Scales dL by the gain that the pedestal stage gives X - P, so it belongs between
// calc_luminance_adjusted_signal and that stage. Together they yield ATA(P) (X - dL - P) + TSC(P),
// where the gain acts on the luminance itself.
bool SHtonescale::apply_Adaptive_Texture_Amplification()
{
    if (!lccImage || !pedestalImage)
        return false;
    // A missing table stands for a gain of 1.
    if (!ataTable.hasData())
        return true;
    for_rows(8, [&](int y) {
        int const left = lccImage->area.left;
        float const* p = TypedSample<float>(*pedestalImage, left, y, 0);
        float* q = TypedSample<float>(*lccImage, left, y, 0);
        for (int i = 0; i < lccImage->Width(); ++i, q += lccImage->pixelStep)
            q[0] *= ataTable.lookup(p[i * pedestalImage->pixelStep]);
    });
    return true;
}
