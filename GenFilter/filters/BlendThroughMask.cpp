#include "BlendThroughMask.h"

#include "BFImageBuffer.h"
#include "IntRect.h"

#include <stdexcept>

namespace {

bool blendable(const BFImageBuffer &image, const BFImageBuffer &output)
{
    PixelOrganization const &a = image.organization;
    PixelOrganization const &b = output.organization;
    return image.bytesPerSample == 4 && !a.IsPlanar() && a.colorChannels == b.colorChannels &&
           a.hasAlpha == b.hasAlpha && a.totalChannels == b.totalChannels && output.area.EnclosedBy(image.area);
}

// The pixels of one row of the three images, each stepped by its own pixel
// and channel steps; samples per pixel alpha included.
struct Row
{
    const float *l;
    const float *b;
    float *o;
    int64_t lStep, bStep, oStep;
    int64_t lChannel, bChannel, oChannel;
    int samples;

    void blend(int count, float k)
    {
        for (int i = 0; i < count; ++i, l += lStep, b += bStep, o += oStep)
            for (int c = 0; c < samples; ++c)
            {
                float const B = b[c * bChannel];
                o[c * oChannel] = B + (l[c * lChannel] - B) * k;
            }
    }

    // Copies the layer's (fromLayer) or the base's samples.
    void copy(bool fromLayer, int count)
    {
        for (int i = 0; i < count; ++i, l += lStep, b += bStep, o += oStep)
        {
            const float *s = fromLayer ? l : b;
            int64_t const step = fromLayer ? lChannel : bChannel;
            for (int c = 0; c < samples; ++c)
                o[c * oChannel] = s[c * step];
        }
    }

    void masked(const unsigned short *m, int64_t mStep, int count, float intensity)
    {
        float const scale = intensity / 32768.0f;
        for (int i = 0; i < count; ++i, l += lStep, b += bStep, o += oStep, m += mStep)
        {
            float const k = float(*m) * scale;
            for (int c = 0; c < samples; ++c)
            {
                float const B = b[c * bChannel];
                o[c * oChannel] = B + (l[c * lChannel] - B) * k;
            }
        }
    }
};

}  // namespace

void BlendThroughMask(const BFImageBuffer &layer, const BFImageBuffer &base, const BFImageBuffer *mask,
                      const IntRect &maskArea, bool outsideCovered, int mode, float intensity, BFImageBuffer &output)
{
    if (mode != 0)
        throw std::invalid_argument("BlendThroughMask: only mode 0 is supported");
    PixelOrganization const &org = output.organization;
    if (output.bytesPerSample != 4 || org.IsPlanar() || (org.colorChannels != 1 && org.colorChannels != 3) ||
        !blendable(layer, output) || !blendable(base, output))
        throw std::invalid_argument("BlendThroughMask: unsupported images");
    if (mask && mask->bytesPerSample != 2)
        throw std::invalid_argument("BlendThroughMask: the mask is not 16-bit");

    IntRect const A = output.area;
    IntRect R = mask ? maskArea.Intersection(A).Intersection(mask->area) : IntRect();
    if (R.IsEmpty())
        R = IntRect();
    // Outside the mask: the base, the layer, or their mix at the intensity.
    float const outside = outsideCovered ? intensity : 0.0f;

    for (int y = A.top; y < A.bottom; ++y)
    {
        Row row{static_cast<const float *>(layer(Vector2<int>(A.left, y), 0)),
                static_cast<const float *>(base(Vector2<int>(A.left, y), 0)),
                static_cast<float *>(output(Vector2<int>(A.left, y), 0)),
                layer.pixelStep,
                base.pixelStep,
                output.pixelStep,
                layer.channelStep,
                base.channelStep,
                output.channelStep,
                org.totalChannels};
        bool const maskedRow = !R.IsEmpty() && y >= R.top && y < R.bottom;
        int const left = maskedRow ? R.left : A.right;
        int const right = maskedRow ? R.right : A.right;
        auto plain = [&](int count) {
            if (outside == 0.0f)
                row.copy(false, count);
            else if (outside >= 0.999999f)
                row.copy(true, count);
            else
                row.blend(count, outside);
        };
        plain(left - A.left);
        if (maskedRow)
        {
            row.masked(static_cast<const unsigned short *>((*mask)(Vector2<int>(R.left, y), 0)), mask->pixelStep,
                       right - left, intensity);
            plain(A.right - right);
        }
    }
}
