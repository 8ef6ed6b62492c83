#pragma once

#include "ShadowHighlightImage.h"

#include <cmath>
#include <cstdint>

// Deterministic smooth-plus-noise test content in [0, 1.2], so that both
// masks, both chains and every tone plane see values.
inline void fillTestPattern(ShadowHighlightImage &image, uint32_t seed = 1) {
    uint32_t state = seed * 2654435761u + 12345u;
    for (int y = image.y0; y < image.y0 + image.height; y++)
        for (int x = image.x0; x < image.x0 + image.width; x++)
            for (int c = image.c0; c < image.c0 + image.channels; c++) {
                state = state * 1664525u + 1013904223u;
                const float noise = float(state >> 8) / float(1u << 24);
                const float wave = 0.5f + 0.45f * std::sin(0.11f * x + 0.07f * y + 1.3f * c);
                image.at(x, y, c) = 0.05f + 1.1f * (0.8f * wave + 0.2f * noise) * (0.3f + 0.7f * float((x + y) & 63) / 63.0f);
            }
}
