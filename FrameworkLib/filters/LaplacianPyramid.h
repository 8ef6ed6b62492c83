#pragma once

#include "SpatialFilter2D.h"

#include <cstdio>
#include <vector>

// A Laplacian pyramid with a per-level filter hook. Level 0 has the size of
// the processing area and is the output itself; every further level is half
// the size of the one below (rounded up). Decomposition filters each level
// (the base filter is a plain copy), decimates it into the next one and
// replaces it by its difference to the next level's expansion; the top level
// keeps the low-pass residual. Reconstruction adds the expansions back from
// the top, so an unfiltered round trip gives back the input.
//
// On the processor the levels are float buffers: the output must hold float
// samples, the input 16-bit or float ones, and the levels carry the output's
// white value. Modes 0 (bilinear) and 1 (bicubic) decimate with a Gaussian,
// mode 2 expands and decimates with Lanczos filters.
//
// On a compute device (uploadInputImage, setGPUImages) the levels are float
// device images in the device input's numeric scale (levelWhiteValue), input
// and output float with the same channels, the output inside the input. The
// device always decimates with the Gaussian and expands bicubically, so only
// mode 1 gives the processor's result there. When a device step fails, the
// run starts again on the processor from the device input (deviceFallback
// becomes 1) and its result is written back into the device output.
//
// Use: setInterpolation, setImages, setLevelCount, initialize, then any
// number of decompose / reconstruct pairs. Subclasses replace filter and read
// currentLevel and scaleFactor while it runs.
class LaplacianPyramid : public SpatialFilter2D
{
public:
    LaplacianPyramid();
    ~LaplacianPyramid() override;

    bool prepare() override;
    using SpatialFilter2D::setImages;
    bool setImages(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area) override;
    bool setImages(BFImageBufferPtr input, BFImageBufferPtr output, IntRect const& area) override;
    bool uploadInputImage(BFImageBufferPtr input, BFImageBufferPtr output, int algorithm) override;
    bool setGPUImages(std::shared_ptr<GPDevice> device, GPImagePtr input, GPImagePtr output,
                      GPImagePtr mask) override;
    // Builds the seven pyramid kernels on every compute device, once per
    // device and process.
    void buildDeviceKernels() override;
    void updateMargin() override;
    bool setImagesWithMask(BFImageBuffer const& input, BFImageBuffer const& mask, BFImageBuffer& output,
                           IntRect const& area) override;
    // The level filter: filterSource copied into filterDestination (on a
    // device deviceFilterSource into deviceFilterDestination).
    bool filter() override;
    virtual bool finishReconstruct();
    virtual bool filterDecomposeLevel(int level);
    virtual bool filterReconstructLevel(int level);
    virtual bool makeDifferenceLevel(int level);
    virtual bool decompose();
    virtual bool restoreLevel(int level);
    virtual bool reconstruct();
    virtual bool initialize();

    // Mode 0 bilinear, 1 bicubic, 2 Lanczos; false, changing nothing, for
    bool setInterpolation(int mode, int size, float sigma);
    void setGaussianSigma(float sigma);
    void setPsfSize(int size);
    bool setLevelCount(int n);
    void setMinimumDimension(int d);
    int levelsForDimension(int d) const;
    int levelsForArea(IntRect area) const;
    BFImageBufferPtr interpolate(int level);
    bool interpolateAndSubtract(int coarse);
    bool interpolateAndAdd(int fine);
    bool computeLevelAreas();
    bool allocateLevels();
    bool allocateDeviceLevels();
    bool releaseDeviceLevels();
    bool createDeviceDecimationScratch(int level);
    // A header over deviceDecimationScratch's memory with the level's size.
    GPImagePtr createDeviceLevelView(int level);
    // The white value of the level samples: the device input's maximum on a
    // device, the output's white value on the processor.
    float levelWhiteValue() const;
    // True while the levels live on the compute device.
    bool runsOnDevice() const { return deviceMode && !hostFallback; }
    // How many devices have had the pyramid's kernels built in this process.
    static int devicesWithKernels();
    void makeGaussianPsf();
    // Diagnostics; a null stream is standard output.
    bool printParameters(FILE* stream = nullptr) const;
    void printPsf(FILE* out) const;
    void printBicubicTables(FILE* out) const;
    void printLanczosTables(FILE* out) const;
    void printLevelAreas(FILE* out) const;
    void loadBicubicTables();
    void loadLanczosTables();

    // ---- Steps (float levels)
    // 16-bit or float source into a float destination, or float into 16-bit,
    // scaled by the ratio of the white values and clamped to the destination's
    // (NaN to 0 in 16-bit). False for other sample types, a source that does
    // not cover the destination or has fewer colour channels.
    bool copy_an_image(BFImageBufferPtr source, BFImageBufferPtr destination);
    // Clamps 16-bit samples to the white value and float ones to [0, white].
    bool do_bounds_check(BFImageBufferPtr image);
    bool decimate_level(int level);
    bool convolve_and_subsample(BFImageBufferPtr source, BFImageBufferPtr destination, int level);
    bool create_decimation_scratch(int level);
    bool convolve_and_subsample_horizontal_Gaussian(BFImageBufferPtr source, BFImageBufferPtr destination);
    bool convolve_and_subsample_vertical_Gaussian(BFImageBufferPtr source, BFImageBufferPtr destination);
    bool interpolate_and_subtract_bicubic(BFImageBufferPtr coarse, BFImageBufferPtr fine);
    bool interpolate_and_add_bicubic(BFImageBufferPtr coarse, BFImageBufferPtr fine);
    BFImageBufferPtr interpolate_bicubic_ref(BFImageBufferPtr coarse, BFImageBufferPtr& fine);
    // False unless the coarse level starts at (0, 0) with half the finer
    // size, rounded up, and both hold float samples.
    bool interpolate_and_subtract_bilinear(BFImageBufferPtr coarse, BFImageBufferPtr fine);
    bool interpolate_and_add_bilinear(BFImageBufferPtr coarse, BFImageBufferPtr fine);
    BFImageBufferPtr interpolate_bilinear_ref(BFImageBufferPtr coarse, BFImageBufferPtr& fine);
    bool interpolate_and_subtract_Lanczos(BFImageBufferPtr coarse, BFImageBufferPtr fine);
    bool interpolate_and_add_Lanczos(BFImageBufferPtr coarse, BFImageBufferPtr fine);
    BFImageBufferPtr interpolate_Lanczos_ref(BFImageBufferPtr coarse, BFImageBufferPtr& fine);
    // ---- Device steps (float device images)
    // destination := source over the destination's rectangle, unscaled; a
    // 16-bit destination takes 0 for negatives and NaN, 65535 above it. False
    // unless the source holds float samples and covers the destination.
    bool copy_an_image_device(GPImagePtr source, GPImagePtr destination);
    // Clamps in place to [0, the image's maxChannelValue].
    bool do_bounds_check_device(GPImagePtr image);
    bool decimate_level_device(int level);
    bool convolve_and_subsample_device(int level, GPImagePtr source, GPImagePtr destination);
    bool convolve_and_subsample_horizontal_device(GPImagePtr source, int level);
    bool convolve_and_subsample_vertical_device(GPImagePtr destination);
    // Coarser level index i: deviceLevels[i - 1] -/+= bicubic expansion of deviceLevels[i].
    bool interpolate_and_subtract_device(int coarse);
    bool interpolate_and_add_device(int coarse);

    // A coordinate outside [first, last] mirrored about the edge sample
    // without repeating it, then clamped (for sides shorter than the taps).
    static int mirroredCoordinate(int t, int first, int last)
    {
        if (t < first)
            t = 2 * first - t;
        if (t > last)
            t = 2 * last - t;
        return t < first ? first : (t > last ? last : t);
    }

    char algorithmName[2048] = {};
    bool printDiagnostics = false;
    int decimationThreadLimit = 12;
    int interpolationThreadLimit = 12;
    float bicubicInterpolator[4] = {};
    float bicubicMatrix[4][4] = {};
    float lanczosInterpolator[6] = {};
    float lanczosMatrix[6][6] = {};
    float lanczosFilter11[11] = {};
    float lanczosFilter7[7] = {};
    int levelCount = 0;
    int currentLevel = 0;
    int interpolationMode = 1;
    float gaussianSigma = 0.5f;
    float minGaussianSigma = 0.3f;
    float maxGaussianSigma = 1.2f;
    int psfSize = 5;
    int maxPsfSize = 7;
    int minPsfSize = 3;
    int lanczosFilterLength = 7;
    bool filterOnDecompose = true;
    bool finishAfterReconstruct = false;
    // Leaves the rebuilt samples unclamped (data with negative channels,
    // such as colour differences).
    bool keepOutOfRangeSamples = false;
    int levelMode = 0; // 0 set number of levels, 1 minimum dimension
    bool useDeviceAuxiliaryLevels = true;
    float scaleFactor = 1.0f;
    std::vector<IntRect> levelAreas;
    BFImageBufferPtr gaussianPsf;
    std::vector<BFImageBufferPtr> levels;
    BFImageBufferPtr decimationScratch;
    BFImageBufferPtr inputView;
    BFImageBufferPtr outputView;
    BFImageBufferPtr filterSource;
    BFImageBufferPtr filterDestination;
    int minimumDimension = 64;
    int minimumDimensionFloor = 32;
    // 0 configured, 1 initialized, 2 decomposing, 3 decomposed,
    // 4 reconstructing, 5 reconstructed.
    int state = 0;
    std::vector<GPImagePtr> deviceLevels;
    std::vector<GPImagePtr> deviceAuxiliaryLevels;
    GPImagePtr deviceDecimationScratch;
    GPImagePtr deviceDecimationImage;
    GPImagePtr deviceFilterSource;
    GPImagePtr deviceFilterDestination;
    // Set when a device run continues on the processor.
    bool hostFallback = false;

private:
    enum class Expand
    {
        Subtract,
        Add
    };
    bool expandBicubic(BFImageBuffer const& coarse, BFImageBuffer& fine, Expand how);
    bool expandLanczos(BFImageBuffer const& coarse, BFImageBuffer& fine, Expand how);
    bool convolveAndSubsampleGaussian(BFImageBuffer const& source, BFImageBuffer& destination, bool vertical);
    bool convolveAndSubsampleLanczos(BFImageBuffer const& source, BFImageBuffer& destination, bool vertical);
    bool levelsReady() const;
    bool decomposeLevels();
    bool rebuildLevels();
    // Continues a failed device run on the processor: the device input read
    // back, float host levels made; false when that cannot be done either.
    bool fallBackToHost(char const* why);
    // The processor's result written back into a device image.
    bool writeBackToDevice(BFImageBufferPtr const& host, GPImagePtr const& image);
    bool initializeDevice();
    // A zeroed buffer of fine's geometry, to which fine is pointed.
    BFImageBufferPtr zeroedLevelLike(BFImageBufferPtr& fine);
};
