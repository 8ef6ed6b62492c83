#pragma once

#include <array>
#include <cstdint>

// The filters of the luma-chroma demosaic, in the 160-word layout its
// callers pass: words 0-10 the 11-tap energy filter, 11-35 the 5 x 5 kernel of
// the (pi, pi) component, 36-62 the 3 x 9 kernel of (pi, 0), 63-89 the 9 x 3
// kernel of (0, pi), then six 11-word slots of separable taps (horizontal and
// vertical of each component, in that order), then the tap counts of slots
// 1-2, 3 and 6, 4 and 5, and the kind (non-zero: separable filters).
struct ChromaFilterBank
{
    static constexpr int kSlotWords = 11;

    std::array<float, 156> taps{};
    std::array<int32_t, 4> counts{};

    // Slot s (1-6): its 11 words.
    float const* slot(int s) const { return taps.data() + 90 + (s - 1) * kSlotWords; }
    float* slot(int s) { return taps.data() + 90 + (s - 1) * kSlotWords; }
    // The tap count of slot s.
    int32_t tapCount(int s) const
    {
        if (s <= 2)
            return counts[0];
        return (s == 3 || s == 6) ? counts[1] : counts[2];
    }
    int32_t kind() const { return counts[3]; }

    // The bank of the production Bayer method: 3-tap high-pass of the
    // diagonal component, 5-tap high-pass with 3-tap low-pass of the row and
    // column components, kind 2.
    static ChromaFilterBank production();
};

// Fills a bank: the leading sets always (those of the production bank); then
// kind 0 (5-, 9- and 3-tap optimised filters) or kind 1 (11-tap ones), or
// kind 2 from the caller's filters: F1 (n1 taps) into slots 1 and 2, F2 (n2)
// into slots 3 and 6, F3 (n3) into slots 4 and 5. Kind 2 needs every count
// in 1..11 and every array given; otherwise, and for other kinds, the slots,
// counts and kind keep what they held. Slot words past a filter's taps keep
// their contents.
void InitChromaFilterBank(ChromaFilterBank& bank, int32_t kind, int32_t n1, int32_t n2, int32_t n3, float const* F1,
                          float const* F2, float const* F3);
