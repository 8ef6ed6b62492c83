#include "ProPhotoGammaTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {
constexpr double kEncode = 1.0 / 1.8;

// v^(1/1.8) for v in [2^-24, 2), by octave: the exponent picks the octave,
// the top ten mantissa bits the entry, the rest interpolates. Within an
// octave the curve is so smooth that the linear step errs by a few parts in
// 10^8, below float precision. Other values take the power itself.
class EncodeTable
{
public:
    EncodeTable() : m_values(size_t(kOctaves) * (kSteps + 1))
    {
        for (int octave = 0; octave < kOctaves; ++octave)
            for (int step = 0; step <= kSteps; ++step)
                m_values[size_t(octave) * (kSteps + 1) + size_t(step)] = float(
                    std::pow(std::ldexp(1.0 + double(step) / kSteps, octave - kLowestExponent), kEncode));
    }

    float encode(float v) const
    {
        if (!(v >= kSmallest && v < 2.0f))
            return v >= 0.0f ? float(std::pow(double(v), kEncode)) : -float(std::pow(-double(v), kEncode));
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        int const octave = int((bits >> 23) & 0xffu) - 127 + kLowestExponent;
        uint32_t const mantissa = bits & 0x7fffffu;
        float const* row = m_values.data() + size_t(octave) * (kSteps + 1) + (mantissa >> kFractionBits);
        float const fraction = float(mantissa & ((1u << kFractionBits) - 1u)) * (1.0f / float(1u << kFractionBits));
        return row[0] + (row[1] - row[0]) * fraction;
    }

    static EncodeTable const& instance()
    {
        static EncodeTable const table;
        return table;
    }

private:
    static constexpr int kLowestExponent = 24;
    static constexpr int kOctaves = kLowestExponent + 1;  // 2^-24 up to 2
    static constexpr int kSteps = 1024;
    static constexpr int kFractionBits = 23 - 10;
    static constexpr float kSmallest = 1.0f / float(1 << kLowestExponent);

    std::vector<float> m_values;
};
}  // namespace

void ProPhotoGammaTask::Run()
{
    AbortTester* const abort = renderParameters ? renderParameters->abortTester : nullptr;
    if (abort)
        abort->ThrowIfAbortRequested();
    if (!tile)
        throw std::runtime_error("ProPhoto gamma: no strip to encode");
    if (tile->bytesPerSample != 4)
        throw std::runtime_error("ProPhoto gamma: the strip is not float");
    EncodeTable const& table = EncodeTable::instance();
    BFImageBuffer& image = *tile;
    int const first = image.organization.ColorStart();
    int const last = first + image.organization.colorChannels;
    for (int y = image.area.top; y < image.area.bottom; ++y)
    {
        for (int x = image.area.left; x < image.area.right; ++x)
        {
            float* pixel = TypedSample<float>(image, x, y, 0);
            for (int c = first; c < last; ++c)
                pixel[c * image.channelStep] = table.encode(pixel[c * image.channelStep]);
        }
    }
    if (progressSink)
        progressSink->UpdateProgress(1.0);
    if (abort)
        abort->ThrowIfAbortRequested();
}
