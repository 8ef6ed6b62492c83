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
// This form runs on the processor with float levels: the output must hold
// float samples, the input 16-bit or float ones. Modes 0 (bilinear) and 1
// (bicubic) decimate with a Gaussian, mode 2 expands and decimates with
// Lanczos filters.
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
    // The pyramid has no compute-device form yet: both refuse, with a log line.
    bool uploadInputImage(BFImageBufferPtr input, BFImageBufferPtr output, int algorithm) override;
    bool setGPUImages(std::shared_ptr<GPDevice> device, GPImagePtr input, GPImagePtr output,
                      GPImagePtr mask) override;
    void updateMargin() override;
    bool setImagesWithMask(BFImageBuffer const& input, BFImageBuffer const& mask, BFImageBuffer& output,
                           IntRect const& area) override;
    // The level filter: filterSource copied into filterDestination.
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
    int levelMode = 0; // 0 set number of levels, 1 minimum dimension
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
    // A zeroed buffer of fine's geometry, to which fine is pointed.
    BFImageBufferPtr zeroedLevelLike(BFImageBufferPtr& fine);
};
