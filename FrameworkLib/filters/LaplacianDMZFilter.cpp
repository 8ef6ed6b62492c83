/*
 * Applies dmz to the pyramid's levels during decomposition, then limits how far the rebuilt image
 * may depart from the input. The pyramid calls filter() for a level, which sets the noise factor
 * for currentLevel before dmz runs on device or host images. After reconstruction
 * finishReconstruct() compares the output with the input, which still holds the unfiltered
 * samples, and writes the limited result into it. Both stages share the noise model inside dmz: as
 * variances for the levels and, in a converted copy, as standard deviations for the limit.
 */
#include "LaplacianDMZFilter.h"

#include <QDebug>

#include <algorithm>
#include <cstdio>

LaplacianDMZFilter::LaplacianDMZFilter()
{
    std::snprintf(algorithmName, sizeof algorithmName, "%s", "Laplacian Pyramid DMZ");
    // This also puts the pyramid in levelMode 1, so initialize() derives the level count from the
    // image size. With a minimum of 200 a shorter side of 3000 gives 3000, 1500, 750, 375, that is
    // four levels.
    setMinimumDimension(200);
}

bool LaplacianDMZFilter::initialize()
{
    useDeviceAuxiliaryLevels = false;
    if (!LaplacianPyramid::initialize())
        return false;
    dmz.deviceMode = false;
    return true;
}

bool LaplacianDMZFilter::filter()
{
    bool const onDevice = runsOnDevice();
    if (onDevice ? (!deviceFilterSource || !deviceFilterDestination) : (!filterSource || !filterDestination))
        return false;
    ElectronicNoiseModel& model = dmz.cameraNoiseModel;
    if (dmz.method != 0)
    {
        if (!model.hasTables())
        {
            qWarning() << "Laplacian DMZ filter: the noise-variance modes need a camera noise model with tables";
            return false;
        }
        // The factor must be set before scaleNoiseFactorSquared is read below, or the level would
        // be filtered with another level's noise.
        model.setScaleFactor(currentLevel, scaleFactor);
        for (int c = 0; c < 3; ++c)
            dmz.varianceTables[c] = model.noiseData[c];
        dmz.varianceDivisor = model.scaleNoiseFactorSquared;
    }
    dmz.pyramidIndex = currentLevel;
    // On the device the levels are float images at the device input's
    // white, which the variance tables index.
    if (onDevice)
        return dmz.setGPUImages(device, deviceFilterSource, deviceFilterDestination, nullptr) && dmz.filter();
    dmz.deviceMode = false;
    // The levels are float samples at the output's white; a source at
    // another scale is brought to it first, so that the variance tables
    // index the samples they were made for.
    BFImageBufferPtr source = filterSource;
    if (source->bytesPerSample != 4 || source->maxValue != filterDestination->maxValue)
    {
        BFImageBuffer const& d = *filterDestination;
        source = std::make_shared<BFImageBuffer>(d.organization, d.area, d.bytesPerSample, false);
        source->maxValue = d.maxValue;
        if (!copy_an_image(filterSource, source))
            return false;
    }
    return dmz.setImages(source, filterDestination, IntRect()) && dmz.filter();
}

bool LaplacianDMZFilter::finishReconstruct()
{
    // The negated comparison also sends a NaN excursionSigmas to the plain write-back.
    if (!limitExcursion || !(excursionSigmas > 0.0f))
        return LaplacianPyramid::finishReconstruct();
    if (deviceMode)
    {
        qWarning() << "Laplacian DMZ filter: the excursion limit works on host images only";
        return false;
    }
    return limit_excursion();
}

bool LaplacianDMZFilter::limit_excursion()
{
    if (!inputView || !outputView || outputView->bytesPerSample != 4)
        return false;
    int thresholds[3] = {0, 0, 0};
    if (!dmz.cameraNoiseModel.snrThresholds(excursionSnr, thresholds[0], thresholds[1], thresholds[2]))
        return false;
    ElectronicNoiseModel sigmas;
    // The conversion works on a copy, because filter() needs the variances in dmz's own model when
    // the pyramid is run again.
    if (!dmz.cameraNoiseModel.copyTo(sigmas) || !sigmas.toStandardDeviations())
        return false;
    if (inputView->bytesPerSample == 2)
        return limitInto<uint16_t>(*inputView, *outputView, thresholds, sigmas);
    if (inputView->bytesPerSample == 4)
        return limitInto<float>(*inputView, *outputView, thresholds, sigmas);
    return false;
}

// The input sample is read as the reference and then overwritten in place, so a second call would
// measure from already limited values. With excursionSigmas 3 and a deviation of 10, an input of
// 1000 allows 970 to 1030: a rebuilt 1050 becomes 1030 and 960 becomes 970.
template <typename T>
bool LaplacianDMZFilter::limitInto(BFImageBuffer& input, BFImageBuffer const& output, int const thresholds[3],
                                   ElectronicNoiseModel const& sigmas)
{
    IntRect const area = output.area.Intersection(input.area);
    int const channels = std::min({output.organization.colorChannels, input.organization.colorChannels, 3});
    int const last = sigmas.tableSize - 1;
    float const top = float(output.maxValue);
    int const threads = threadsForArea(output.area, 8, 25000);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
            {
                T* sample = TypedSample<T>(input, x, y, c);
                float const o = float(*sample);
                float r = *TypedSample<float>(output, x, y, c);
                if (o > float(thresholds[c]))
                {
                    // The table is indexed by the truncated input value. Values at or above the
                    // last index share its entry, so bright float input cannot read past the
                    // table's end.
                    int const index = o >= float(last) ? last : int(o);
                    float const m = excursionSigmas * sigmas.noiseData[c][index];
                    float const d = r - o;
                    if (d > 0.0f && d > m)
                        r = o + m;
                    else if (d <= 0.0f && d < -m)
                        r = o - m;
                }
                // NaN fails the first test and becomes 0.
                r = r > 0.0f ? std::min(r, top) : 0.0f;
                *sample = T(r);
            }
    return true;
}
