/*
 * Turns colour rows into one grey sample per pixel, either by weighting hue parts with the edit's
 * converter settings or by the caller's mix of red, green and blue. Both conversions read a source
 * row through RowReader, raise negative samples to 0, scale by the infrared factors for green and
 * blue hues, and write the clamped grey and the alpha. Only convertToBlackAndWhite then passes the
 * finished row through an output transform. hueSectorParts also serves FilmRows, whose biasCurve
 * shapes the infrared factors, so a change to either reaches callers on both sides.
 */
#include "FilmSimulatorBlackAndWhite.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ColorConversions.h"
#include "ColorConverterWeights.h"
#include "ColorTransformWrapper.h"
#include "EditValue.h"
#include "FilmRows.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace FilmSimulatorUtils
{

namespace {

float clamp01(float v)
{
    // The order of the arguments matters: a NaN fails the comparison in std::max and comes out as
    // 0.
    return std::min(1.0f, std::max(0.0f, v));
}

// A bump of height 1 at the middle of [from, from + width], 0 at its ends.
float bandWeight(float hue, float from, float width)
{
    // For the band from 0.15 with width 0.35, hue 0.325 gives t = 0 and weight 1, and hue 0.2375
    // gives t = -0.25 and weight 0.75.
    const float t = (hue - from) / width - 0.5f;
    return clamp01(1.0f - 4.0f * t * t);
}

void requireFloat(BFImageBuffer const& image)
{
    // The samples are later accessed as float, which would misread any other size.
    if (image.bytesPerSample != 4)
        throw std::invalid_argument("black-and-white conversion needs float samples");
}

// Brings the colour samples of one source row into packed working RGB.
class RowReader
{
public:
    // Keeps a reference to source, which must outlive the reader. The buffers are sized once, so
    // read must not be asked for more than width pixels.
    RowReader(BFImageBuffer const& source, ColorManager::ColorTransformPtr transform, int width)
        : m_source(source)
        , m_transform(std::move(transform))
        , m_packed(std::size_t(width) * 3)
        , m_converted(std::size_t(width) * 3)
    {
    }

    // The returned row lives in one of the reader's two buffers and is overwritten by the next
    // call.
    float const* read(int left, int y, int width)
    {
        const int start = m_source.organization.ColorStart();
        const int channels = std::min(3, m_source.organization.colorChannels);
        for (int i = 0; i < width; ++i) {
            float const* pixel = TypedSample<float>(m_source, left + i, y, start);
            // A grey source repeats its single sample in all three places, so the code after this
            // can count on three.
            for (int c = 0; c < 3; ++c)
                m_packed[std::size_t(i) * 3 + c] = pixel[std::min(c, channels - 1)];
        }
        // Without a usable transform the samples are taken as working RGB already.
        if (!m_transform || !m_transform->handle())
            return m_packed.data();
        m_transform->run(m_packed.data(), m_converted.data(), width);
        return m_converted.data();
    }

private:
    BFImageBuffer const& m_source;
    ColorManager::ColorTransformPtr m_transform;
    std::vector<float> m_packed;
    std::vector<float> m_converted;
};

void writeAlpha(BFImageBuffer const& source, BFImageBuffer& destination, int x, int y)
{
    if (!destination.organization.hasAlpha)
        return;
    // A source without alpha counts as opaque.
    const float alpha = source.organization.hasAlpha
                            ? *TypedSample<float>(source, x, y, source.organization.AlphaIndex())
                            : 1.0f;
    *TypedSample<float>(destination, x, y, destination.organization.AlphaIndex()) = alpha;
}

// Asks for an abort, reports the row and reads it in working RGB.
float const* readRow(RenderParameters const& renderParameters, std::shared_ptr<ProgressUpdateSink> const& progress,
                     RowReader& reader, IntRect const& area, int y)
{
    renderParameters.abortTester->ThrowIfAbortRequested();
    // Callers return early on an empty area, so the height divided by here is at least 1.
    if (progress)
        progress->UpdateProgress(double(y - area.top) / double(area.bottom - area.top));
    return reader.read(area.left, y, area.right - area.left);
}

void toHsv(float const* rgb, double hsv[3])
{
    double const rgbD[3] = {rgb[0], rgb[1], rgb[2]};
    RGBToHSV(rgbD, hsv);
}

}  // namespace

// Splits a pixel's chroma between the two hues that bound its sector: the primary gets max minus
// middle, the secondary middle minus min, and the other four parts stay 0. The two add up to max
// minus min.
void hueSectorParts(float const* pixel, float& max, float& red, float& yellow, float& green,
                    float& cyan, float& blue, float& magenta)
{
    const float r = pixel[0];
    const float g = pixel[1];
    const float b = pixel[2];
    max = std::max(r, std::max(g, b));
    const float min = std::min(r, std::min(g, b));
    const float chroma = max - min;
    red = yellow = green = cyan = blue = magenta = 0.0f;

    float h = 0.0f;
    // A near-grey pixel keeps h at 0, which avoids dividing by a tiny or zero chroma; it lands in
    // the first sector with parts no larger than the threshold.
    if (chroma > 1e-7f) {
        if (max == r)
            h = (g - b) / chroma;
        else if (max == g)
            h = 2.0f + (b - r) / chroma;
        else
            h = 4.0f + (r - g) / chroma;
        h /= 6.0f;
        // Reds that lean towards magenta come out negative and wrap round: (0.8, 0.2, 0.4) gives
        // -0.056, then 0.944, and so red 0.4 and magenta 0.2 in the last branch.
        if (h < 0.0f)
            h += 1.0f;
    }

    if (h < 0.16666667f) {
        red = r - g;
        yellow = g - b;
    } else if (h < 0.33333334f) {
        green = g - r;
        yellow = r - b;
    } else if (h < 0.5f) {
        green = g - b;
        cyan = b - r;
    } else if (h < 0.6666667f) {
        blue = b - g;
        cyan = g - r;
    } else if (h < 0.8333333f) {
        blue = b - r;
        magenta = r - g;
    } else {
        red = r - b;
        magenta = b - g;
    }
}

InfraredFactors infraredFactors(float hue, float saturation, float contrast)
{
    InfraredFactors factors;
    // Contrast 0 gives f = 0.5, where biasCurve is the identity, and contrast 1 gives 0.6, which
    // lifts the middle of both curves.
    const float f = 0.1f * contrast + 0.5f;
    const float bs = FilmRows::biasCurve(saturation, f);
    // Hues from 0.4583 to 0.5 lie in both bands and take both factors. At contrast 1 and full
    // saturation the middle of the blue band gets a factor of 0 and the middle of the green band
    // 3; at the ends of a band, or at saturation 0, the formula gives 1.
    if (hue >= 0.4583f && hue <= 0.75f)
        factors.blue = 1.0f - contrast * FilmRows::biasCurve(bandWeight(hue, 0.4583f, 0.2917f), f) * bs;
    if (hue >= 0.15f && hue <= 0.5f)
        factors.green = 1.0f + 2.0f * contrast * FilmRows::biasCurve(bandWeight(hue, 0.15f, 0.35f), f) * bs;
    return factors;
}

void convertToBlackAndWhite(RenderParameters const& renderParameters,
                            std::shared_ptr<ProgressUpdateSink> const& progress,
                            ColorManager::ColorTransformPtr const& inputTransform,
                            ColorManager::ColorTransformPtr const& outputTransform,
                            BFImageBuffer const& source,
                            BFImageBuffer& destination)
{
    MediaParams const& params = *renderParameters.params;
    ParameterRegistry const& registry = ParameterRegistry::instance();

    ColorConverterWeights weights;
    const int converterKey = fourCharCode("BWcc");
    // With the switch off the conversion still runs, using the registered default weights in place
    // of the stored ones.
    weights.parseNumberList(EditValue::readBool(params, fourCharCode("CFen"))
                                ? params.value(converterKey).toString()
                                : registry.defaultValue(converterKey).toString());
    float k[6];
    // 50 is neutral: 100 becomes 0.5, 50 becomes 0 and 0 becomes -0.5.
    for (int i = 0; i < 6; ++i)
        k[i] = float(weights.values[i] * 0.01 - 0.5);
    // Orange and purple are not centred on 50: 0 adds nothing and 100 adds the full peak.
    const float orangeWeight = float(weights.values[6] * 0.01);
    const float purpleWeight = float(weights.values[7] * 0.01);

    const int contrastKey = fourCharCode("IRco");
    // The infrared switch works the same way, falling back to the registered contrast rather than
    // to 0.
    const float contrast = EditValue::readBool(params, fourCharCode("IRen"))
                               ? float(EditValue::readInt(params, contrastKey)) * 0.01f
                               : float(EditValue::toInt(registry.defaultValue(contrastKey))) * 0.01f;

    const IntRect area = destination.area.Intersection(source.area);
    // Returns before the format check and without any progress report.
    if (area.IsEmpty())
        return;
    requireFloat(source);
    requireFloat(destination);

    const int width = area.right - area.left;
    RowReader reader(source, inputTransform, width);
    const int greyChannel = destination.organization.ColorStart();
    const int destinationChannels = destination.organization.colorChannels;
    // Holds the destination's colour samples packed without alpha, the form in which the output
    // transform gets them.
    std::vector<float> outputRow(std::size_t(width) * std::max(1, destinationChannels));
    std::vector<float> convertedRow(outputRow.size());

    for (int y = area.top; y < area.bottom; ++y) {
        float const* row = readRow(renderParameters, progress, reader, area, y);
        for (int i = 0; i < width; ++i) {
            // Colours outside sRGB arrive with negative samples; taken as
            // they are, a deep green's negative red outweighs its green and
            // the pixel turns black. The converter sees them at the gamut's
            // edge instead; values above 1 (highlights) are kept.
            float const* sample = row + std::size_t(i) * 3;
            float const rgb[3] = {std::max(sample[0], 0.0f), std::max(sample[1], 0.0f), std::max(sample[2], 0.0f)};
            double hsv[3];
            toHsv(rgb, hsv);
            const float h = float(hsv[0]);
            const float s = float(hsv[1]);
            const float v = float(hsv[2]);
            const InfraredFactors factors = infraredFactors(h, s, contrast);

            float max, parts[6];
            hueSectorParts(rgb, max, parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);

            float orange = 0.0f;
            // The orange band is centred on 1/24 and reaches 1/12 to either side, so it crosses 0;
            // hues above 23/24 are moved down by 1 to make the distance to the centre come out
            // right.
            if (h > 0.9583333f || h < 0.125f) {
                const float hh = h > 0.9583333f ? h - 1.0f : h;
                // A linear peak: h = 0.98 gives hh = -0.02, a distance of 0.0617 and a height of
                // about 0.26. s times v is the pixel's chroma, so greys get nothing.
                orange = ((1.0f / 12.0f - std::fabs(hh - 1.0f / 24.0f)) / (1.0f / 12.0f)) * s * v * 0.5f;
            }
            float purple = 0.0f;
            // The same peak round 19/24; its ends at 17/24 and 21/24 need no wrapping.
            if (h > 0.7083334f && h < 0.875f)
                purple = ((1.0f / 12.0f - std::fabs(h - 0.7916667f)) / (1.0f / 12.0f)) * s * v * 0.5f;

            // Starting from the largest sample means that neutral weights return it unchanged. For
            // (0.8, 0.4, 0.2), red at 100 and the other five at 50 give 0.8 + 0.5 x 0.4 = 1,
            // before orange and purple are added.
            float grey = max;
            for (int p = 0; p < 6; ++p)
                grey += k[p] * parts[p];
            grey += orangeWeight * orange + purpleWeight * purple;
            // The clamp comes last, so weights and factors can still bring a highlight above 1
            // back into range before it is cut.
            grey = clamp01(factors.green * factors.blue * grey);

            const int x = area.left + i;
            *TypedSample<float>(destination, x, y, greyChannel) = grey;
            writeAlpha(source, destination, x, y);
        }

        // Waits until the whole row is written, because the transform takes packed rows: the
        // colour samples are gathered, converted and put back, and alpha stays as written.
        if (outputTransform && outputTransform->handle() && destinationChannels > 0) {
            for (int i = 0; i < width; ++i)
                for (int c = 0; c < destinationChannels; ++c)
                    outputRow[std::size_t(i) * destinationChannels + c]
                        = *TypedSample<float>(destination, area.left + i, y, greyChannel + c);
            outputTransform->run(outputRow.data(), convertedRow.data(), width);
            for (int i = 0; i < width; ++i)
                for (int c = 0; c < destinationChannels; ++c)
                    *TypedSample<float>(destination, area.left + i, y, greyChannel + c)
                        = convertedRow[std::size_t(i) * destinationChannels + c];
        }
    }
    // The row reports stop at (height - 1) / height, so completion is reported here.
    if (progress)
        progress->UpdateProgress(1.0);
}

// Takes contrast and channel weights from its arguments alone, without looking at the edit, writes
// the mix without an output transform and makes no closing report of 1.
void mixInfraredLuminance(RenderParameters const& renderParameters,
                          std::shared_ptr<ProgressUpdateSink> const& progress,
                          ColorManager::ColorTransformPtr const& inputTransform,
                          BFImageBuffer const& source,
                          BFImageBuffer& destination,
                          float wR,
                          float wG,
                          float wB,
                          float contrastPercent)
{
    const IntRect area = destination.area.Intersection(source.area);
    if (area.IsEmpty())
        return;
    requireFloat(source);
    requireFloat(destination);

    // 100 percent becomes 1, the same scale that convertToBlackAndWhite passes to infraredFactors.
    const float contrast = contrastPercent * 0.01f;
    const int width = area.right - area.left;
    RowReader reader(source, inputTransform, width);
    const int greyChannel = destination.organization.ColorStart();

    for (int y = area.top; y < area.bottom; ++y) {
        float const* row = readRow(renderParameters, progress, reader, area, y);
        for (int i = 0; i < width; ++i) {
            // Colours outside sRGB arrive with negative samples; taken as
            // they are, a deep green's negative red outweighs its green and
            // the pixel turns black. The converter sees them at the gamut's
            // edge instead; values above 1 (highlights) are kept.
            float const* sample = row + std::size_t(i) * 3;
            float const rgb[3] = {std::max(sample[0], 0.0f), std::max(sample[1], 0.0f), std::max(sample[2], 0.0f)};
            double hsv[3];
            toHsv(rgb, hsv);
            const InfraredFactors factors = infraredFactors(float(hsv[0]), float(hsv[1]), contrast);
            // The weights are used as given; if they add up to 1, equal samples keep their level
            // in the mix, while a larger sum can push bright pixels into the clamp.
            const float mix = wR * rgb[0] + wG * rgb[1] + wB * rgb[2];
            const int x = area.left + i;
            *TypedSample<float>(destination, x, y, greyChannel) = clamp01(factors.green * factors.blue * mix);
            writeAlpha(source, destination, x, y);
        }
    }
}

}  // namespace FilmSimulatorUtils
