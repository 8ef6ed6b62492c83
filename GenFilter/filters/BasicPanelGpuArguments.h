#pragma once

#include <cstdint>

// The basic panel's parameters as the GPU engine uploads them: one block of
// 27 four-byte fields (108 bytes, little-endian).
struct BasicPanelGpuArguments
{
    float clip_scale = 0.0f;   // soft-clip headroom
    float clip_point = 0.0f;   // soft-clip knee
    float raw = 0.0f;          // 1 for a raw base layer
    float ev = 0.0f;
    float gain = 0.0f;
    float negEV_X0 = 0.0f;
    float negEV_A = 0.0f;
    float negEV_a = 0.0f;
    float negEV_B = 0.0f;
    float negEV_y0 = 0.0f;
    float negEV_y0d = 0.0f;
    float negEV_a1 = 0.0f;
    float negEV_y1 = 0.0f;
    float negEV_y1d = 0.0f;
    float negEV_slope = 0.0f;
    float pos_a = 0.0f;
    float pos_b = 0.0f;
    float expRamp_fSlope = 0.0f;
    float expRamp_fBlack = 0.0f;
    float expRamp_fRadius = 0.0f;
    float expRamp_fQScale = 0.0f;
    float contrast = 0.0f;
    float high_scale = 0.0f;
    float cross_point = 0.0f;
    uint32_t reserved = 0;
    float saturation = 0.0f;
    float vibrancy = 0.0f;
};

static_assert(sizeof(BasicPanelGpuArguments) == 108, "the GPU engine uploads the record as 108 bytes");
