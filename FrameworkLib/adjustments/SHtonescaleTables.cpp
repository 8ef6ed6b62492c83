// The tone scaling's adaptive saturation, texture and desaturation tables.
#include "SHtonescale.h"

#include <algorithm>
#include <cmath>

// Needs the tone curve first. A slope table that already holds data is used as it stands, so a
// changed curve needs its slopes renewed before this call.
bool SHtonescale::build_ASR_ATA_tables()
{
    if (!tscTable.hasData())
        return false;
    if (!slopeTable.hasData() && !build_slope_table())
        return false;
    for (FunctionTable* t : {&asrTable, &asrWithoutPedestalTable, &ataTable})
        if (!init_table(*t) || !t->fill(1.0f))
            return false;
    float const* slope = slopeTable.values.data();
    for (int i = 0; i < tableLength; ++i)
    {
        // An entry exactly at grey belongs to the highlight side.
        bool const below = asrTable.valueAt(i) < greyCv;
        int const mode = below ? shadowMode : highlightMode;
        double const sigma = slope[i];
        double const saturationCap = below ? shadowSaturationMax : highlightSaturationMax;
        double const textureCap = below ? shadowTextureMax : highlightTextureMax;
        double asr, asrWithout, ata;
        // Expansion: a slope of 1.4 with both gains at 0.5 gives asr 1.2, asrWithout 1.4 and ata
        // 1.2, as long as the caps are higher. asrWithout takes the slope directly, without the
        // gain.
        if (mode != 0)
        {
            double const saturationGain = below ? shadowSaturationExpand : highlightSaturationExpand;
            double const textureGain = below ? shadowTextureExpand : highlightTextureExpand;
            asr = std::min((sigma - 1.0) * saturationGain + 1.0, saturationCap);
            asrWithout = std::min(saturationCap, sigma);
            ata = std::min((sigma - 1.0) * textureGain + 1.0, textureCap);
        }
        else
        {
            // Compression: a slope of 0.5 with both gains at 0.5 gives asrWithout 0.75 and, from
            // the reciprocal slope 2, ata 1.5. asr stays 1, so the pedestal path leaves the chroma
            // as it is.
            double const saturationGain = below ? shadowSaturationCompress : highlightSaturationCompress;
            double const textureGain = below ? shadowTextureCompress : highlightTextureCompress;
            asr = 1.0;
            asrWithout = std::min((sigma - 1.0) * saturationGain + 1.0, saturationCap);
            ata = std::min((1.0 / sigma - 1.0) * textureGain + 1.0, textureCap);
        }
        asrTable.values[size_t(i)] = float(asr);
        asrWithoutPedestalTable.values[size_t(i)] = float(asrWithout);
        // Texture gain is held to at least 1, while the saturation factors have no lower limit
        // here.
        ataTable.values[size_t(i)] = float(std::max(ata, 1.0));
    }
    // Written out before the smoothing below, so the dumps show the raw entries.
    dump_table(asrTable, "ASR.txt");
    dump_table(asrWithoutPedestalTable, "ASR_wo.txt");
    dump_table(ataTable, "ATA.txt");
    // The setting times CvPerStop gives the smoothing width; asrWithoutPedestalTable is not
    // smoothed.
    if (asrSmoothing > 0.0f)
        asrTable.smooth(int(asrSmoothing * CvPerStop));
    if (!build_desaturation_table())
        return false;
    if (ataSmoothing > 0.0f)
        ataTable.smooth(int(ataSmoothing * CvPerStop));
    return true;
}

bool SHtonescale::build_desaturation_table()
{
    if (!shadowDesaturation && !highlightDesaturation)
        return true;
    if (!init_table(desaturationTable) || !desaturationTable.fill(1.0f))
        return false;
    float* desat = desaturationTable.values.data();
    int const last = tableLength - 1;
    // Blends a linear ramp with a Gaussian of sigma W / 3. At h = 0 the result is the minimum;
    // with mix 1, minimum 0.4 and u 0.5 it is 0.4 + 0.6 * 0.5 = 0.7.
    auto factor = [](double u, double h, double W, double minimum, double mix) {
        double const lin = std::min(std::max(1.0 - u, 0.0), 1.0);
        double const g = std::exp(-0.5 * h * h / ((W / 3.0) * (W / 3.0)));
        return minimum + (1.0 - minimum) * (1.0 - (mix * lin + (1.0 - mix) * g));
    };
    // First entry past the shadow ramp; the highlight ramp stops above it, so the two do not
    // overwrite each other.
    int end = 0;
    if (shadowDesaturation)
    {
        double const W = double(CvPerStop) * shadowDesatWidth;
        // Stays at the last entry when the shadow ramp spans the whole table, and the highlight
        // ramp is then skipped.
        end = last;
        for (int n = 0; n <= last; ++n)
        {
            // Entries up to the shifted floor get distance 0 and so the full desaturation.
            double const h = std::max(0.0, double(desaturationTable.valueAt(n)) - desaturationShift - floorCv);
            double const u = h / W;
            if (u > 1.0)
            {
                end = n;
                break;
            }
            desat[n] = float(factor(u, h, W, shadowDesatMinimum, shadowDesatLinearMix));
        }
    }
    if (highlightDesaturation && end < last)
    {
        double const W = double(CvPerStop) * highlightDesatWidth;
        // Runs downwards from the ceiling, so the first entry beyond the width ends the ramp.
        for (int n = last; n > end || n == last; --n)
        {
            double const h = std::max(0.0, double(ceilingCv - desaturationTable.valueAt(n)) - desaturationShift);
            double const u = h / W;
            if (u > 1.0)
                break;
            desat[n] = float(factor(u, h, W, highlightDesatMinimum, highlightDesatLinearMix));
        }
    }
    dump_table(desaturationTable, "desat.txt");
    return true;
}
