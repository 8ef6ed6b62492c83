#pragma once

// A synthetic camera scene in RLSE code values (1000 per stop) with noise drawn
// from a linear noise law in camera code values, for the pixel-repair tests.
#include "BFImageBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

struct SyntheticRlseRaster
{
    static constexpr float kElectronsPerCv = 0.8f;
    static constexpr float kBetaCv = 40.0f;

    // Camera code value to RLSE and back.
    static float toRlse(float cv)
    {
        float const v = 3321.92798f * std::log10(std::max(cv, 1e-3f) * 2.3f / 65535.0f) + 18000.0f;
        return std::min(std::max(v, 0.0f), 32767.0f);
    }
    static float toCamera(float rlse) { return std::pow(10.0f, (rlse - 18000.0f) / 3321.92798f) * 65535.0f / 2.3f; }

    // The RLSE variance of noise at an RLSE level, from the camera law.
    static std::vector<float> varianceTable()
    {
        std::vector<float> table(65536);
        for (size_t k = 0; k < table.size(); ++k)
        {
            float const cv = toCamera(float(k));
            float const sigma = std::sqrt(cv * kElectronsPerCv + kBetaCv);
            float const d = toRlse(cv + sigma) - float(k);
            table[k] = std::max(d * d, 1.0f);
        }
        return table;
    }

    // A smooth scene (camera values 4000..30000, channels apart) of width x
    // height, its clean RLSE samples kept, the noisy ones in image.
    SyntheticRlseRaster(int width, int height, int bytesPerSample, unsigned seed)
        : area(0, 0, width, height),
          image(std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, bytesPerSample)),
          clean(size_t(width) * height * 3)
    {
        std::mt19937 random(seed);
        std::normal_distribution<float> gauss(0.0f, 1.0f);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    float const cv = 4000.0f + 26000.0f * (float(x) / width) * (0.6f + 0.4f * float(y) / height) *
                                                   (1.0f - 0.2f * c);
                    float const noisy = cv + gauss(random) * std::sqrt(cv * kElectronsPerCv + kBetaCv);
                    cleanAt(x, y, c) = toRlse(cv);
                    set(x, y, c, toRlse(noisy));
                }
    }

    float& cleanAt(int x, int y, int c) { return clean[(size_t(y) * area.Width() + x) * 3 + c]; }
    float get(int x, int y, int c) const { return get(*image, x, y, c); }
    void set(int x, int y, int c, float v) const
    {
        if (image->bytesPerSample == 2)
            *TypedSample<uint16_t>(*image, x, y, c) = uint16_t(std::lround(v));
        else
            *TypedSample<float>(*image, x, y, c) = v;
    }
    static float get(BFImageBuffer const& b, int x, int y, int c)
    {
        return b.bytesPerSample == 2 ? float(*TypedSample<uint16_t>(b, x, y, c)) : *TypedSample<float>(b, x, y, c);
    }
    BFImageBufferPtr copy() const
    {
        auto b = std::make_shared<BFImageBuffer>(image->organization, area, image->bytesPerSample);
        b->CopyFrom(area, *image);
        return b;
    }

    IntRect area;
    BFImageBufferPtr image;
    std::vector<float> clean;
};
