#pragma once

#include <cstdint>

namespace amplon {

// The per-pixel half of the grain field's row evaluation: given what depends
// only on the row (per octave the table offsets of the lattice columns on
// the row's two lattice rows and the row's fades), the octave sums of a run
// of pixels. Eight pixels at a time with AVX2 where the processor has it,
// every lane doing the single-pixel operations in the same order, so the
// sums are the same bits either way. The look-ups stay plain reads: on the
// processors measured a gather costs more than the reads it stands for.
class FractalRow
{
public:
    static constexpr int kLatticeSize = 256;
    static constexpr int kColumns = 4096;

    struct Octave
    {
        float weight = 0.0f;
        float offset = 0.0f;
        float fy = 0.0f, fy1 = 0.0f, sy = 0.0f, sy1 = 0.0f;
        // Offset into the value table of lattice column m (mod kColumns) on
        // the cell's upper and lower row.
        uint8_t upper[kColumns];
        uint8_t lower[kColumns];
        // Per table offset h: half the first value and the second of the
        // entry, and its third times the offsets from the upper and lower
        // row; one read gives a corner all it takes.
        alignas(16) float entries[kLatticeSize][4];
    };

    // out[n] for n in [0, count): the weighted sum over the octaves of the
    // cubic blend of the four corners of pixel x0 + n, its position
    // float(x0 + n) * frequency doubled from one octave to the next. wide
    // false keeps to one pixel at a time.
    static void Sum(Octave const* octaves, int octaveCount, float frequency, int x0, int count, float* out,
                    bool wide = true);
};

} // namespace amplon
