#pragma once

#include <cstddef>

// One row of the luma mix after the smoothing: per column the 5 x 5 window
// extremes of the entry and of the final smoothing from their row extremes,
// the local contrast they lost, and from it the mix of the first, half-way
// and final smoothings with the entry. The wide form (AVX2, chosen at run
// time) gives the same floats as the plain one, eight columns at a time.
class LumaMixRow
{
public:
    struct Constants
    {
        float e = 1.0f;          // 101 - amount, held to 1 .. 101
        float lambda = 0.0f;     // amount / 100
        float mixGain = 1.0f;    // what a flat field's mix is multiplied by
        float liftOffset = 0.0f; // the lift of a flat field: gain y + offset
        float liftGain = 1.0f;
    };

    struct Row
    {
        // Row extremes of the window's rows (1 .. 5 of them): maxima and
        // minima of the entry, then of the final smoothing.
        float const* const* maxEntry = nullptr;
        float const* const* minEntry = nullptr;
        float const* const* maxSmooth = nullptr;
        float const* const* minSmooth = nullptr;
        int windowRows = 0;
        float const* powers = nullptr;  // edge strength powers
        float const* first = nullptr;   // first smoothing
        float const* smooth = nullptr;  // final smoothing
        float const* half = nullptr;    // half-way smoothing
        float const* entry = nullptr;
        float* out = nullptr;           // pixelStep floats apart
        ptrdiff_t pixelStep = 1;
        int count = 0;
    };

    // The extremes of the five values around each column c of begin .. end - 1
    // (c - 2 .. c + 2, all inside the row) of the entry and of the final
    // smoothing, taken as nested std::max and std::min from the left.
    struct Extremes
    {
        float* maxEntry = nullptr;
        float* minEntry = nullptr;
        float* maxSmooth = nullptr;
        float* minSmooth = nullptr;
    };
    static void rowExtremes(float const* entry, float const* smooth, Extremes const& out, int begin, int end);
    static void rowExtremesPlain(float const* entry, float const* smooth, Extremes const& out, int begin, int end);
    static void rowExtremesWide(float const* entry, float const* smooth, Extremes const& out, int begin, int end);

    static void mix(Row const& row, Constants const& k);
    static void mixPlain(Row const& row, Constants const& k, int begin);
    static void mixWide(Row const& row, Constants const& k);
};
