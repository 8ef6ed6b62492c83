/*
 * Splits an image into band-pass levels and a coarse remainder, lets a subclass filter the levels,
 * and adds them up again. The order of calls is set images, initialize(), decompose(),
 * reconstruct(), and state enforces it: 0 not ready, 1 initialised, 2 decomposing, 3 decomposed, 4
 * rebuilding, 5 rebuilt. Decomposition filters a level, decimates it and subtracts the
 * interpolated coarser level; rebuilding runs from coarse to fine and adds it back. The same steps
 * run on host or device images, and a failed device run is repeated once on the host from the
 * device input.
 */
#include "LaplacianPyramid.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Rounds up, so that an odd size keeps a coarse sample for its last pixel: 5 gives 3, 4 gives 2,
// and 1 stays 1.
int halfUp(int d)
{
    return d / 2 + (d % 2);
}

bool isFloat(BFImageBufferPtr const& image)
{
    return image && image->bytesPerSample == 4;
}
} // namespace

LaplacianPyramid::LaplacianPyramid()
{
    loadLanczosTables();
}

LaplacianPyramid::~LaplacianPyramid()
{
    prepare();
    releaseDeviceLevels();
    deviceDecimationImage.reset();
    deviceFilterSource.reset();
    deviceFilterDestination.reset();
}

// Drops the host levels. levelsReady() then fails on the host, so neither decompose() nor
// reconstruct() can go on until initialize() has allocated them again.
bool LaplacianPyramid::prepare()
{
    levels.clear();
    decimationScratch.reset();
    return true;
}

bool LaplacianPyramid::setImages(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area)
{
    // New images make the levels and areas stale; state 0 blocks decompose() until initialize()
    // has run for them.
    state = 0;
    deviceMode = false;
    hostFallback = false;
    return SpatialFilter2D::setImages(input, output, area);
}

bool LaplacianPyramid::setImages(BFImageBufferPtr input, BFImageBufferPtr output, IntRect const& area)
{
    state = 0;
    deviceMode = false;
    hostFallback = false;
    return SpatialFilter2D::setImages(std::move(input), std::move(output), area);
}

bool LaplacianPyramid::uploadInputImage(BFImageBufferPtr input, BFImageBufferPtr output, int algorithm)
{
    state = 0;
    hostFallback = false;
    return SpatialFilter2D::uploadInputImage(std::move(input), std::move(output), algorithm);
}

bool LaplacianPyramid::setGPUImages(std::shared_ptr<GPDevice> newDevice, GPImagePtr input, GPImagePtr output,
                                    GPImagePtr mask)
{
    state = 0;
    hostFallback = false;
    return SpatialFilter2D::setGPUImages(std::move(newDevice), std::move(input), std::move(output), std::move(mask));
}

void LaplacianPyramid::updateMargin()
{
    if (!sharedOutputImage())
        return;
    // The margin doubles with each level: 3 levels give 1 << 4 = 16 pixels. The cap of 30 keeps
    // the shift within a 32-bit int.
    setMargin(levelCount < 1 ? 2 : (1 << std::min(levelCount + 1, 30)));
}

bool LaplacianPyramid::setImagesWithMask(BFImageBuffer const&, BFImageBuffer const&, BFImageBuffer&, IntRect const&)
{
    return false;
}

// The default level filter is a plain copy. Subclasses override it and must write the whole result
// to the destination, since the pyramid goes on with that image.
bool LaplacianPyramid::filter()
{
    if (runsOnDevice())
        return copy_an_image_device(deviceFilterSource, deviceFilterDestination);
    return copy_an_image(filterSource, filterDestination);
}

bool LaplacianPyramid::finishReconstruct()
{
    if (runsOnDevice())
        return copy_an_image_device(gpuOutImg, gpuInImg);
    // The result goes back into the input image, so a further decompose() starts from the filtered
    // samples. After a host fallback the device input has to be brought up to date as well.
    if (!copy_an_image(outputView, inputView))
        return false;
    return !hostFallback || writeBackToDevice(inImg, gpuInImg);
}

bool LaplacianPyramid::setInterpolation(int mode, int size, float sigma)
{
    // The mode is checked before anything is stored, so a refused call changes nothing. A sigma or
    // size of 0 keeps the present setting, and in mode 2 a size other than 11 selects the 7-tap
    // filter.
    if (mode < 0 || mode > 2)
        return false;
    interpolationMode = mode;
    if (sigma != 0.0f)
        setGaussianSigma(sigma);
    if (size != 0)
    {
        if (mode == 2)
            lanczosFilterLength = size == 11 ? 11 : 7;
        else
            setPsfSize(size);
    }
    return true;
}

void LaplacianPyramid::setGaussianSigma(float sigma)
{
    gaussianSigma = std::min(maxGaussianSigma, std::max(minGaussianSigma, sigma));
}

void LaplacianPyramid::setPsfSize(int size)
{
    int s = size < 0 ? size + 1 : size;
    // Setting the lowest bit makes the size odd, so that the kernel has a centre sample: 4 becomes
    // 5, and 5 stays. The clamp follows.
    s |= 1;
    psfSize = std::min(maxPsfSize, std::max(minPsfSize, s));
}

int LaplacianPyramid::levelsForDimension(int d) const
{
    int n = 1;
    // Halving stops once the side is at most twice the minimum: with 200, a side of 3000 passes
    // 1500 and 750 and ends at 375 with n = 4. The minimum must stay above 0, because halfUp(1) is
    // 1 and the loop would not end.
    while (d > 2 * minimumDimension)
    {
        ++n;
        d = halfUp(d);
    }
    return n;
}

int LaplacianPyramid::levelsForArea(IntRect area) const
{
    if (area.IsEmpty())
        area = processingArea;
    return levelsForDimension(std::min(area.right - area.left, area.bottom - area.top));
}

bool LaplacianPyramid::setLevelCount(int n)
{
    // Device images are held to the levels their area allows, as host ones.
    bool const onDeviceImages = !sharedOutputImage() && deviceMode && gpuOutImg;
    // With images present the count is held to what their area allows, and levelMode 0 makes
    // initialize() keep it, except that 0 still asks for an automatic count. Without images the
    // number is stored unchecked against any size, and levelMode 1 would replace it in
    // initialize().
    if (sharedOutputImage() || onDeviceImages)
    {
        levelMode = 0;
        levelCount = std::min(n, levelsForArea(onDeviceImages ? gpuOutImg->area() : processingArea));
        return true;
    }
    if (n < 1)
        return false;
    levelCount = n;
    return true;
}

void LaplacianPyramid::setMinimumDimension(int d)
{
    // levelMode 1 makes initialize() work out the level count itself, so calling this after
    // setLevelCount() discards the count given there.
    levelMode = 1;
    minimumDimension = std::max(d, minimumDimensionFloor);
}

void LaplacianPyramid::makeGaussianPsf()
{
    int const n = psfSize;
    gaussianPsf = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelSingleChannel, 1, false),
                                                  IntRect(0, 0, std::max(n, 1), 1), 4, false);
    if (n < 1)
        return;
    auto* psf = static_cast<float*>(gaussianPsf->Values(0));
    int const h = n / 2;
    // This is 2 * sigma squared. For sigma 1 and three taps the raw weights 0.607, 1, 0.607 sum to
    // 2.213 and become 0.274, 0.452, 0.274; dividing by the sum keeps flat areas at their level.
    float const denominator = (gaussianSigma + gaussianSigma) * gaussianSigma;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        float const x = float(i - h);
        psf[i] = std::exp(-x * x / denominator);
        sum += psf[i];
    }
    for (int i = 0; i < n; ++i)
        psf[i] /= sum;
}

void LaplacianPyramid::loadBicubicTables()
{
    // The weights for a point halfway between two samples sum to 1, and so do their 16 products in
    // the matrix; changed weights must keep that, or interpolation would alter the brightness.
    float const w[4] = {-0.0625f, 0.5625f, 0.5625f, -0.0625f};
    for (int r = 0; r < 4; ++r)
    {
        bicubicInterpolator[r] = w[r];
        for (int c = 0; c < 4; ++c)
            bicubicMatrix[r][c] = w[r] * w[c];
    }
}

void LaplacianPyramid::loadLanczosTables()
{
    // The numerators 9, -50 and 225, taken twice, add up to 368, so these weights sum to 1. The
    // products below are the same weights multiplied in pairs and must be changed along with them.
    float const w[6] = {9.0f / 368.0f, -50.0f / 368.0f, 225.0f / 368.0f, 225.0f / 368.0f, -50.0f / 368.0f, 9.0f / 368.0f};
    // Products of the weights by tap class: outer (taps 0, 5), middle (1, 4), inner (2, 3).
    int const tapClass[6] = {0, 1, 2, 2, 1, 0};
    float const products[3][3] = {{0.000598121376f, -0.00332289631f, 0.0149530349f},
                                  {-0.00332289631f, 0.0184605364f, -0.0830724165f},
                                  {0.0149530349f, -0.0830724165f, 0.373825908f}};
    for (int r = 0; r < 6; ++r)
    {
        lanczosInterpolator[r] = w[r];
        for (int c = 0; c < 6; ++c)
            lanczosMatrix[r][c] = products[tapClass[r]][tapClass[c]];
    }
    // The centre weight is 1 and the weights are not normalised: the 11 taps sum to about 1.99,
    // and the 7 taps cut from their middle to about 1.95.
    float const f11[11] = {0.024317218f, -3.49e-07f,  -0.135095134f, 6.99e-07f,   0.60792768f, 1.0f,
                           0.60792768f,  6.99e-07f,   -0.135095134f, -3.49e-07f,  0.024317218f};
    std::copy(f11, f11 + 11, lanczosFilter11);
    std::copy(f11 + 2, f11 + 9, lanczosFilter7);
}

bool LaplacianPyramid::computeLevelAreas()
{
    levelAreas.clear();
    if (levelCount < 1)
        return false;
    levelAreas.push_back(processingArea);
    for (int i = 1; i < levelCount; ++i)
    {
        IntRect const& below = levelAreas.back();
        // Level 0 keeps the position of the processing area, while the coarser ones start at 0, 0.
        // An area of 1001 x 600 is followed by 501 x 300 and 251 x 150.
        levelAreas.emplace_back(0, 0, halfUp(below.right - below.left), halfUp(below.bottom - below.top));
    }
    if (printDiagnostics)
        printLevelAreas(stdout);
    return true;
}

bool LaplacianPyramid::allocateLevels()
{
    if (!computeLevelAreas())
        return false;
    if (runsOnDevice())
        return allocateDeviceLevels();
    BFImageBufferPtr const input = sharedInputImage();
    BFImageBufferPtr const output = sharedOutputImage();
    levels.assign(size_t(levelCount), nullptr);
    // Both views cover the processing area, so level 0 has exactly its size.
    inputView = std::make_shared<BFImageBuffer>(*input, processingArea);
    outputView = std::make_shared<BFImageBuffer>(*output, processingArea);
    // Level 0 is the output view itself, so the finest level is built and restored in the output
    // without a further buffer. The coarser levels are separate and leave out alpha.
    levels[0] = outputView;
    PixelOrganization const colours(output->organization, false);
    for (int i = 1; i < levelCount; ++i)
    {
        levels[size_t(i)] = std::make_shared<BFImageBuffer>(colours, levelAreas[size_t(i)], output->bytesPerSample, false);
        levels[size_t(i)]->maxValue = output->maxValue;
    }
    return true;
}

bool LaplacianPyramid::initialize()
{
    // A failed initialize leaves the pyramid unable to decompose.
    state = 0;
    makeGaussianPsf();
    // The count has to be settled before the levels are allocated below. An explicit count from
    // setLevelCount() is kept, and it is derived from the area in mode 1 or when none was given.
    if (levelMode == 1 || (levelMode == 0 && levelCount == 0))
        levelCount = levelsForArea(processingArea);
    loadBicubicTables();
    if (printDiagnostics)
        printBicubicTables(stdout);
    loadLanczosTables();
    if (printDiagnostics)
        printLanczosTables(stdout);
    if (deviceMode)
    {
        hostFallback = false;
        if (!initializeDevice())
            return false;
        state = 1;
        return true;
    }
    BFImageBufferPtr const input = sharedInputImage();
    BFImageBufferPtr const output = sharedOutputImage();
    if (!input || !output || processingArea.IsEmpty() || !processingArea.EnclosedBy(output->area))
    {
        qWarning() << "Laplacian pyramid: no images to work on";
        return false;
    }
    // The host steps compute in float: 8- or 16-bit levels would be written
    // as floats past their samples.
    if (!isFloat(output) || (input->bytesPerSample != 2 && input->bytesPerSample != 4))
    {
        qWarning() << "Laplacian pyramid: the output must hold float samples and the input 16-bit or float ones";
        return false;
    }
    if (interpolationMode < 0 || interpolationMode > 2)
    {
        qWarning() << "Laplacian pyramid: no interpolation mode" << interpolationMode;
        return false;
    }
    if (!allocateLevels())
    {
        prepare();
        return false;
    }
    state = 1;
    return true;
}

bool LaplacianPyramid::levelsReady() const
{
    // A size mismatch means the level count was changed after initialize(), which would make the
    // loops index levels that were never allocated.
    if (levelCount < 1 || int(levelAreas.size()) != levelCount)
        return false;
    if (runsOnDevice())
        return int(deviceLevels.size()) == levelCount &&
               std::all_of(deviceLevels.begin(), deviceLevels.end(), [](GPImagePtr const& l) { return bool(l); });
    return int(levels.size()) == levelCount &&
           std::all_of(levels.begin(), levels.end(), [](BFImageBufferPtr const& l) { return bool(l); });
}

float LaplacianPyramid::levelWhiteValue() const
{
    if (runsOnDevice())
        return gpuInImg ? gpuInImg->descriptor().maxChannelValue : 0.0f;
    BFImageBufferPtr const output = sharedOutputImage();
    return output ? float(output->maxValue) : 0.0f;
}

bool LaplacianPyramid::filterDecomposeLevel(int level)
{
    if (runsOnDevice())
    {
        if (!filterOnDecompose)
            return level == 0 ? copy_an_image_device(gpuInImg, deviceLevels[0]) : true;
        if (level == 0)
        {
            deviceFilterSource = gpuInImg;
            deviceFilterDestination = deviceLevels[0];
            return filter();
        }
        // The device filter writes into a view apart from its source, and the result is copied
        // back, because the following steps read the level from deviceLevels.
        deviceFilterSource = deviceLevels[size_t(level)];
        deviceFilterDestination = createDeviceLevelView(level);
        return filter() && copy_an_image_device(deviceFilterDestination, deviceFilterSource);
    }
    if (!filterOnDecompose)
        return level == 0 ? copy_an_image(inputView, levels[0]) : true;
    if (level == 0)
    {
        filterSource = inputView;
        filterDestination = levels[0];
    }
    else
    {
        BFImageBuffer const& l = *levels[size_t(level)];
        // The filter gets a fresh destination, as it cannot read a level while overwriting it. The
        // buffers are then exchanged below instead of copied.
        filterDestination = std::make_shared<BFImageBuffer>(l.organization, l.area, l.bytesPerSample, false);
        filterDestination->maxValue = l.maxValue;
        filterSource = levels[size_t(level)];
    }
    if (!filter())
        return false;
    // The pointer is taken from the member after filter() has run, so a filter that put another
    // buffer there is honoured, for level 0 as well.
    levels[size_t(level)] = filterDestination;
    filterSource.reset();
    filterDestination.reset();
    return true;
}

bool LaplacianPyramid::filterReconstructLevel(int)
{
    return true;
}

bool LaplacianPyramid::makeDifferenceLevel(int level)
{
    // The coarsest level has nothing to subtract and stays a low-pass image. Outside a running
    // decomposition the call does nothing and reports success.
    if (level < 0 || level >= levelCount - 1 || state != 2)
        return true;
    // Decimation must come first: it reads the full Gaussian level, which the subtraction then
    // turns into the difference.
    return decimate_level(level) && interpolateAndSubtract(level + 1);
}

bool LaplacianPyramid::decompose()
{
    // State 5 is accepted too, so the pyramid can be run again on the same images without another
    // initialize(). A failed run leaves state 2 or 4 and is refused here.
    if ((state != 1 && state != 5) || !levelsReady())
        return false;
    if (!runsOnDevice())
        return decomposeLevels();
    if (decomposeLevels())
        return true;
    return fallBackToHost("a device step of the decomposition failed") && decomposeLevels();
}

bool LaplacianPyramid::decomposeLevels()
{
    state = 2;
    currentLevel = 0;
    for (int i = 0; i + 1 < levelCount; ++i)
    {
        currentLevel = i;
        if (!filterDecomposeLevel(i))
            return false;
        if (!makeDifferenceLevel(i))
        {
            prepare();
            return false;
        }
    }
    // The loop ends before the coarsest level, which is filtered here without a difference step.
    // With 4 levels the loop handles 0 to 2 and this is level 3; with one level it is level 0.
    currentLevel = levelCount < 2 ? 0 : levelCount - 1;
    if (!filterDecomposeLevel(currentLevel))
        return false;
    state = 3;
    return true;
}

bool LaplacianPyramid::restoreLevel(int level)
{
    return interpolateAndAdd(level);
}

bool LaplacianPyramid::reconstruct()
{
    if (state != 3 || !levelsReady())
        return false;
    bool rebuilt = rebuildLevels();
    // A failed device run starts again on the processor from the device input.
    if (!rebuilt && runsOnDevice())
        rebuilt = fallBackToHost("a device step of the reconstruction failed") && decomposeLevels() &&
                  rebuildLevels();
    if (!rebuilt)
        return false;
    if (hostFallback && !writeBackToDevice(outImg, gpuOutImg))
        return false;
    return finishAfterReconstruct ? finishReconstruct() : true;
}

bool LaplacianPyramid::rebuildLevels()
{
    state = 4;
    currentLevel = 0;
    // Level k + 1 must be complete before it is interpolated into level k, hence the order from
    // coarse to fine: 2, 1, 0 for 4 levels. A single level skips the loop.
    for (int k = levelCount - 2; k >= 0; --k)
    {
        currentLevel = k;
        if (!filterReconstructLevel(k + 1))
            return false;
        if (!restoreLevel(k))
        {
            prepare();
            return false;
        }
    }
    if (!filterReconstructLevel(0))
        return false;
    state = 5;
    if (runsOnDevice())
        return keepOutOfRangeSamples || do_bounds_check_device(deviceLevels[0]);
    // A level filter may have replaced level 0: the result belongs in the output.
    if (levels[0] != outputView && !copy_an_image(levels[0], outputView))
        return false;
    if (!keepOutOfRangeSamples)
        do_bounds_check(outputView);
    // The levels carry colour only: the output's alpha comes from the input.
    BFImageBufferPtr const input = sharedInputImage();
    BFImageBufferPtr const output = sharedOutputImage();
    // Alpha is copied when both images have it and their sample sizes match; a 16-bit input with a
    // float output does not pass its alpha on here.
    if (output->organization.hasAlpha && input->organization.hasAlpha &&
        input->bytesPerSample == output->bytesPerSample)
        copyAlpha(*input, *output);
    return true;
}

BFImageBufferPtr LaplacianPyramid::zeroedLevelLike(BFImageBufferPtr& fine)
{
    if (!fine)
        return nullptr;
    auto result = std::make_shared<BFImageBuffer>(fine->organization, fine->area, fine->bytesPerSample, false);
    if (result->data && result->bufferSize)
        std::memset(result->data, 0, size_t(result->bufferSize));
    // The reference is pointed at the new zeroed buffer, so the caller's pointer changes while the
    // samples it referred to before are left alone.
    fine = result;
    return result;
}

BFImageBufferPtr LaplacianPyramid::interpolate(int level)
{
    if (level < 1 || level >= int(levels.size()))
        return nullptr;
    // This is a local copy of the pointer, so replacing it in a helper does not exchange the
    // stored level. Level 0 is refused above because it has no finer neighbour.
    BFImageBufferPtr fine = levels[size_t(level) - 1];
    if (interpolationMode == 0)
        return interpolate_bilinear_ref(levels[size_t(level)], fine);
    if (interpolationMode == 1)
        return interpolate_bicubic_ref(levels[size_t(level)], fine);
    if (interpolationMode == 2)
        return interpolate_Lanczos_ref(levels[size_t(level)], fine);
    return nullptr;
}

// Takes the index of the coarse level, whereas interpolateAndAdd() takes the fine one: levels 2
// and 3 are paired by 3 here and by 2 there.
bool LaplacianPyramid::interpolateAndSubtract(int coarse)
{
    if (runsOnDevice())
        return interpolate_and_subtract_device(coarse);
    if (coarse < 1 || coarse >= int(levels.size()))
        return false;
    if (interpolationMode == 0)
        return interpolate_and_subtract_bilinear(levels[size_t(coarse)], levels[size_t(coarse) - 1]);
    if (interpolationMode == 1)
        return interpolate_and_subtract_bicubic(levels[size_t(coarse)], levels[size_t(coarse) - 1]);
    if (interpolationMode == 2)
        return interpolate_and_subtract_Lanczos(levels[size_t(coarse)], levels[size_t(coarse) - 1]);
    qWarning() << "Laplacian pyramid: interpolation mode" << interpolationMode << "is not available";
    return false;
}

bool LaplacianPyramid::interpolateAndAdd(int fine)
{
    if (runsOnDevice())
        return interpolate_and_add_device(fine + 1);
    if (fine < 0 || fine + 1 >= int(levels.size()))
        return false;
    // The mode must be the one used for the subtraction. Changing it between decompose() and
    // reconstruct() would add a different prediction from the one removed, and even unfiltered
    // levels would no longer give back the image.
    if (interpolationMode == 0)
        return interpolate_and_add_bilinear(levels[size_t(fine) + 1], levels[size_t(fine)]);
    if (interpolationMode == 1)
        return interpolate_and_add_bicubic(levels[size_t(fine) + 1], levels[size_t(fine)]);
    if (interpolationMode == 2)
        return interpolate_and_add_Lanczos(levels[size_t(fine) + 1], levels[size_t(fine)]);
    qWarning() << "Laplacian pyramid: interpolation mode" << interpolationMode << "is not available";
    return false;
}
