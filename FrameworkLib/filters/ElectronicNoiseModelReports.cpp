// The noise model's text reports: the camera's pixel constants, the noise
// tables in either index domain, and the noise at six sample levels.
#include "ElectronicNoiseModel.h"

#include "ColorSpaceConversion.h"

#include <cmath>

namespace
{
FILE* streamOrStdout(FILE* stream)
{
    return stream ? stream : stdout;
}

// Shared by the linear report and the ISO report. The arguments are row number, code value, noise
// in code values, signal and noise in electrons, and their ratio; the order must match the columns
// of printNoiseRowHeader.
constexpr char const* kSignalRow = "%4d   %5d       %6.1f       %6.1f     %6.1f       %6.2f\n";
} // namespace

bool ElectronicNoiseModel::printCameraData(FILE* stream) const
{
    FILE* out = streamOrStdout(stream);
    std::fprintf(out, "\n");
    std::fprintf(out, "camera make:    %s\n", make);
    std::fprintf(out, "camera model:   %s\n", model);
    std::fprintf(out, "\n");
    std::fprintf(out, "%8.3f  [um] pixel pitch\n", double(pixelPitch));
    std::fprintf(out, "%8.0f  [e-] full well electrons\n", double(fullWellElectrons));
    std::fprintf(out, "%8.2f  [e-] amplifier electrons\n", double(amplifierElectrons));
    std::fprintf(out, "%8.2f  [e-] readout electrons\n", double(readoutElectrons));
    std::fprintf(out, "\n");
    std::fprintf(out, "%8.2f  dynamic range at %5.0f\n", double(baseDR), double(baseISO));
    std::fprintf(out, "%8.2f  dynamic range at %5.0f\n", double(highDR), double(highISO));
    std::fprintf(out, "\n");
    return true;
}

void ElectronicNoiseModel::printNoiseRowHeader(FILE* out) const
{
    std::fprintf(out, "stops     CV         CV        signal        noise       S/N\n");
    std::fprintf(out, "                   noise      electrons    electrons \n");
}

// Chooses its layout by tableDomain. Both layouts take square roots of the table entries, so the
// tables are expected to hold variances.
void ElectronicNoiseModel::printNoiseReport(FILE* stream) const
{
    FILE* out = streamOrStdout(stream);
    std::fprintf(out, "\n");
    std::fprintf(out, "%6.1f  full well electons @  %6.0f ISO\n", double(fullWellElectrons / (iso / baseISO)), double(iso));
    std::fprintf(out, "base dynamic range:  %8.2f   (@ %6.0f)\n", double(baseDR), double(baseISO));
    std::fprintf(out, "high dynamic range:  %8.2f   (@ %6.0f)\n", double(highDR), double(highISO));
    std::fprintf(out, tableDomain != 0 ? "log\n" : "linear\n");
    std::fprintf(out, "\n");
    if (!hasTables())
    {
        std::fprintf(out, "no tables\n\n");
        return;
    }
    float const* d0 = noiseData[0];
    float const* d1 = noiseData[1];
    float const* d2 = noiseData[2];
    if (tableDomain != 0)
    {
        std::fprintf(out, " stops    CV         red        green         blue         luma          CB           CR\n");
        // One row is printed per stop, at the codes divisible by this step.
        int const step = int(ColorSpaceConversion::RLSE_codes_per_stop);
        float const* m = ColorSpaceConversion::mat_RGB_to_LCC;
        int row = 0;
        // The end of the range is exclusive and is also cut at tableSize, because the range fields
        // are public and can reach past the tables. Negative indices are skipped inside the loop.
        for (int i = reportRangeStart; i < reportRangeEnd && i < tableSize; ++i)
        {
            if (i < 0 || i % step != 0)
                continue;
            double lcc[3];
            for (int k = 0; k < 3; ++k)
            {
                float const* r = m + 3 * k;
                // The channel noises are treated as independent, so each matrix weight enters
                // squared. Signs drop out, and a colour difference gets noisier, not quieter, from
                // a subtracted channel.
                lcc[k] = std::sqrt(double(r[0] * r[0] * d0[i] + r[1] * r[1] * d1[i] + r[2] * r[2] * d2[i]));
            }
            std::fprintf(out, "%4d    %5d       %6.1f       %6.1f       %6.1f       %6.1f       %6.1f       %6.1f\n", row++,
                         i, std::sqrt(double(d0[i])), std::sqrt(double(d1[i])), std::sqrt(double(d2[i])), lcc[0], lcc[1],
                         lcc[2]);
        }
    }
    else
    {
        std::fprintf(out, "electrons per code value:  %6.3f\n", double(1.0f / codeValuesPerElectron));
        std::fprintf(out, "\n");
        printNoiseRowHeader(out);
        for (int s = 0; s <= 16; ++s)
        {
            // The rows double from code 1. With 65536 entries the last power, 65536, falls outside
            // and is replaced by 65535.
            int const cv = (1 << s) < tableSize ? (1 << s) : tableSize - 1;
            // One channel is enough here, because buildTables gives all three the same linear
            // values.
            float const n = std::sqrt(d1[cv]);
            // Dividing by the codes per electron turns both quantities into electrons. At 4 codes
            // per electron and no read noise, code 1024 has variance 4096, so n is 64, the signal
            // is 256, the noise 16 and the ratio 16.
            float const signal = float(cv) / codeValuesPerElectron;
            float const noise = n / codeValuesPerElectron;
            std::fprintf(out, kSignalRow, s, cv, double(n), double(signal), double(noise), double(signal / noise));
        }
    }
    std::fprintf(out, "\n");
}

// Returns false for a null or empty path and when the file can't be opened. A null mode appends,
// so successive reports collect in one file. The file is opened and closed here.
bool ElectronicNoiseModel::writeNoiseReport(char const* path, char const* mode) const
{
    if (!path || !*path)
        return false;
    FILE* file = std::fopen(path, mode ? mode : "a");
    if (!file)
        return false;
    printNoiseReport(file);
    std::fclose(file);
    return true;
}

// Works from the ISO constants alone and needs no tables. The ISO is used as given, without the
// fallback updateIso has, so it must be positive.
bool ElectronicNoiseModel::printIsoReport(float isoValue, FILE* stream) const
{
    FILE* out = streamOrStdout(stream);
    IsoConstants const c = isoConstantsFor(isoValue);
    std::fprintf(out, "\n");
    std::fprintf(out, "%6.1f  full well electons @  %6.0f ISO\n", double(fullWellElectrons / (isoValue / baseISO)),
                 double(isoValue));
    std::fprintf(out, "\n");
    printNoiseRowHeader(out);
    int const samples[6] = {974, 2510, 5075, 9421, 15568, 23698};
    for (int r = 0; r < 6; ++r)
    {
        float const v = float(samples[r]);
        // The same noise is worked out twice, here in code values and below in electrons. At 5
        // codes per electron, sample 5075 is 1015 electrons, and without read noise the ratio is
        // the root of 1015, about 31.9.
        float const n = std::sqrt(v * c.codeValuesPerElectron + c.readVarianceCodeValues);
        float const signal = v / c.codeValuesPerElectron;
        float const noise = std::sqrt(c.readVarianceElectrons + signal);
        std::fprintf(out, kSignalRow, r, samples[r], double(n), double(signal), double(noise), double(signal / noise));
    }
    return true;
}
