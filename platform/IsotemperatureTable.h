#pragma once

// Robertson's isotemperature lines for correlated colour temperature in the
// CIE 1960 UCS diagram: per row the reciprocal temperature in mired, the
// black-body point (u, v) and the slope of the isotemperature line through it.
// Rows 0 to 10 step 10 mired from 0, rows 11 to 30 step 25 mired from 125.
// Values as published in Wyszecki & Stiles, Color Science, 2nd ed., p. 228.
struct IsotemperatureTable
{
    struct Row
    {
        float mired;
        float u;
        float v;
        float slope;
    };

    static constexpr int kRows = 31;

    static const Row& row(int index) { return rows()[index]; }

private:
    static const Row* rows()
    {
        static const Row table[kRows] = {
            {0.0f, 0.18006f, 0.26352f, -0.24341f},
            {10.0f, 0.18066f, 0.26589f, -0.25479f},
            {20.0f, 0.18133f, 0.26846f, -0.26876f},
            {30.0f, 0.18208f, 0.27119f, -0.28539f},
            {40.0f, 0.18293f, 0.27407f, -0.30470f},
            {50.0f, 0.18388f, 0.27709f, -0.32675f},
            {60.0f, 0.18494f, 0.28021f, -0.35156f},
            {70.0f, 0.18611f, 0.28342f, -0.37915f},
            {80.0f, 0.18740f, 0.28668f, -0.40955f},
            {90.0f, 0.18880f, 0.28997f, -0.44278f},
            {100.0f, 0.19032f, 0.29326f, -0.47888f},
            {125.0f, 0.19462f, 0.30141f, -0.58204f},
            {150.0f, 0.19962f, 0.30921f, -0.70471f},
            {175.0f, 0.20525f, 0.31647f, -0.84901f},
            {200.0f, 0.21142f, 0.32312f, -1.0182f},
            {225.0f, 0.21807f, 0.32909f, -1.2168f},
            {250.0f, 0.22511f, 0.33439f, -1.4512f},
            {275.0f, 0.23247f, 0.33904f, -1.7298f},
            {300.0f, 0.24010f, 0.34308f, -2.0637f},
            {325.0f, 0.24702f, 0.34655f, -2.4681f},
            {350.0f, 0.25591f, 0.34951f, -2.9641f},
            {375.0f, 0.26400f, 0.35200f, -3.5814f},
            {400.0f, 0.27218f, 0.35407f, -4.3633f},
            {425.0f, 0.28039f, 0.35577f, -5.3762f},
            {450.0f, 0.28863f, 0.35714f, -6.7262f},
            {475.0f, 0.29685f, 0.35823f, -8.5955f},
            {500.0f, 0.30505f, 0.35907f, -11.324f},
            {525.0f, 0.31320f, 0.35968f, -15.628f},
            {550.0f, 0.32129f, 0.36011f, -23.325f},
            {575.0f, 0.32931f, 0.36038f, -40.770f},
            {600.0f, 0.33724f, 0.36051f, -116.45f},
        };
        return table;
    }
};
