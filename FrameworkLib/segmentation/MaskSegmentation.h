#pragma once

#include "ImagingAlgorithm.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class AbortTester;
class ColorSpaceConversion;

// Turns the classmap painted from a segmentation region's marks into the
// region's 16-bit mask. The undecided pixels are decided by chequerboard
// refinement passes in which every pixel compares its colour with the seed
// its neighbours point at and takes the label of the best fit; the labels
// then become a hard mask, a soft mask from the subject and background
// references of an edge band, or a grown or shrunk mask. Every per-pixel
// step runs as an OpenMP loop over the rows of the processing area, or on a
// compute device as a kernel of ":kernels/Segmentation.cl".
//
// The same object serves the effects brush (re-deciding a painted band of an
// existing mask) and the tracing of a mask's outline into polygon points.
//
// Operations return false and leave a numeric reason in errorCode (read
// through Status()); nothing is thrown. One object belongs to one thread.
class MaskSegmentation : public ImagingAlgorithm
{
public:
    using Point = std::pair<int, int>;

    MaskSegmentation();
    ~MaskSegmentation() override;

    // ---- Parameters and margins
    void initialize_parameters();
    // width > 0 turns the edge band on (outside width, inside width / divisor,
    // both held to edgeBandLimit) and widens the margin; width <= 0 turns it
    // off and changes nothing else.
    void set_edge_band(int width);
    // The margin a caller widens its area by: the outside band, the minimum
    // margin, the edge shift and one pixel.
    int margin() const override;
    // Stores margin() as the margin.
    void updateMargin() override;
    // Stores the larger of the request and minimumMargin.
    void updateMargin(int requested);
    int storedMargin() const { return m_margin; }
    bool prepare() override { return true; }
    void buildDeviceKernels() override { prepareKernels(); }
    // Builds the segmentation kernels on every compute device once per process.
    void prepareKernels();
    int Status() const { return errorCode; }

    // ---- The caller's sequence
    // segment, replace_working_source (edge band), generate_mask into mask and
    // Apply_Effects_Brush (when a brush map is given). On a device run any
    // failure but a cancellation is repeated on the processor from a copy of
    // the classmap as painted; mask is only written by a run that succeeds.
    // bandSource (source when null) is the image the edge band and the
    // effects brush work on.
    bool segmentRegion(BFImageBufferPtr source, BFImageBufferPtr classmap, BFImageBufferPtr mask,
                       BFImageBufferPtr brushMap, bool onDevice, BFImageBufferPtr bandSource = nullptr);

    // ---- Copies
    // A copy of source over area (the source's own area when empty; the
    // caller's variable then holds it), pixels outside source set to pad.
    BFImageBufferPtr duplicate(BFImageBufferPtr source, bool asInteger, IntRect& area, float pad);

    // ---- The run
    bool segment(BFImageBufferPtr source, BFImageBufferPtr classmap);
    bool run_segmentation(BFImageBufferPtr source, BFImageBufferPtr classmap);
    bool setup_images(BFImageBufferPtr source, BFImageBufferPtr classmap);
    bool replace_working_source(BFImageBufferPtr image);
    bool Apply_Effects_Brush(BFImageBufferPtr source, BFImageBufferPtr brush, BFImageBufferPtr mask);

    // ---- Classmap census
    bool restore_classmap(BFImageBufferPtr target, BFImageBufferPtr saved);
    bool assign_type(int fromLabel, int toLabel);
    bool count_up(int& subject, int& background, int& boundary, int& unclassified, int& lasso, int& other);
    bool check_class_presence();
    bool check_host_images();
    bool check_device_images();

    // ---- Working colour
    bool change_color_space();
    bool Normalize_the_Source();

    // ---- Index images
    bool prepare_refinement();
    bool create_subject_indices();
    bool SegRef_initialize_indices();

    // ---- Refinement
    bool SegRef_refine();
    bool SegRef_hybrid_cpu();
    bool SegRef_fractional_two_pass();
    bool SegRef_squares_hybrid_cpu(bool doWhiteSquares);
    bool SegRef_lasso_cpu();
    bool SegRef_squares_lasso_ref_cpu(bool doWhiteSquares, int& changed);
    bool lasso_boundary_to_subject();
    bool SegRef_squares_fractional_cpu(bool doWhiteSquares, BFImageBufferPtr& indices, uint16_t searchLabel);

    // ---- Mask output
    bool generate_mask(BFImageBufferPtr hostMask, GPImagePtr deviceMaskImage);
    bool Classmap_to_mask();
    bool refine_edge_band();
    bool Calculate_fractional_mask();
    bool shift_mask_edge();
    bool filter_fragments(BFImageBufferPtr hostMask, GPImagePtr deviceMaskImage, bool flag);
    bool grow_edge_band();
    bool morph_to_boundary(int searchLabel, int borderedBy, int replacement);
    bool overwrite_frozen_values();
    bool keep_largest_region(BFImageBufferPtr hostMask, GPImagePtr deviceMaskImage);

    // ---- Outline and polygon points
    bool Mask_to_Points(BFImageBufferPtr mask);
    bool Mask_to_Outline();
    bool Remove_interior_points_from_outline();
    bool fast_fill_from_perimeter_mask(uint16_t fill, uint16_t empty);
    bool fill_by_growing_mask(uint16_t fill, uint16_t empty);
    bool Outline_to_Points();
    bool Walk_About_v2(int x, int y, int& counter, int minStep, int maxStep);
    bool classmap_from_mask(BFImageBufferPtr mask, BFImageBufferPtr labels, float low, float high);

    // ---- Device forms
    GPImagePtr duplicate_on_device(GPImagePtr input, bool asIndex, bool asLabel, IntRect const& area);
    bool device_copy_labels(GPImagePtr in, GPImagePtr out);
    bool device_copy_masks(GPImagePtr in, GPImagePtr out);
    bool device_copy_indices(GPImagePtr in, GPImagePtr out);
    bool device_copy_floats(GPImagePtr in, GPImagePtr out);
    bool create_vars_image();
    bool create_counters_image();
    bool SegRef_initialize_vars(int changes, int boundaries, int record);
    bool SegRef_initialize_counters();
    bool SegRef_read_vars(int& changes, int& boundaries);
    bool change_color_space_device();
    bool reduce_stats(GPImagePtr image, float* minimum, float* maximum, bool findMaximum);
    bool normalize_device(float const* offsets, float const* scalers);
    bool device_calc_stats(GPImagePtr in, GPImagePtr out, int calcMinimum, int calcMaximum, int calcMean);
    bool SegRef_initialize_indices_device();
    bool SegRef_hybrid_device();
    bool SegRef_hybrid_HW(bool doWhiteSquares);
    bool SegRef_lasso_device();
    bool SegRef_Lasso_Ref(bool doWhiteSquares);
    bool SegRef_Fractional_Ref(bool doWhiteSquares, GPImagePtr indices, uint16_t searchLabel);
    bool relabel_boundary_to_subject();
    bool classmap_to_mask_device();
    bool fractional_mask_device();
    bool morph_to_boundary_device(int searchLabel, int borderedBy, int replacement);
    bool overwrite_frozen_values_device();
    bool morph_binary_dilation(GPImagePtr& first, GPImagePtr& scratch, int passes);
    bool morph_binary_erosion(GPImagePtr& first, GPImagePtr& scratch, int passes);
    bool morph_grayscale_dilation(GPImagePtr& first, GPImagePtr& scratch, int window, float sigma);
    bool morph_grayscale_erosion(GPImagePtr& first, GPImagePtr& scratch, int window, float sigma);

    // ---- Members
    ColorSpaceConversion* colorConversion = nullptr;
    AbortTester* abortTester = nullptr;
    int refinementMethod = 11;
    int errorCode = 0;
    bool useLABWeighting = false;
    int refinementStage = 1;
    int workBytesPerChannel = 2;
    int minimumMargin = 5;
    float edgeBandInsideDivisor = 3.5f;
    float edgeShift = 0.0f;
    int abortCheckInterval = 10;
    int devicePassesPerCycle = 20;
    float weightsRGB[3] = {1.0f, 1.0f, 1.0f};
    float weightsLAB[3] = {1.0f, 1.0f, 1.0f};
    float subjectBias = 1.0f;
    float alpha_o = 0.0f;
    float beta = 0.01f;
    float beta_o = 1000000.0f;
    float distance_o = 1.0f;
    float magFactor = 1.0f;
    float minimumPixelDelta = 0.00001f;
    uint16_t backgroundValue = 1;
    uint16_t unclassifiedValue = 2;
    uint16_t subjectValue = 3;
    uint16_t boundaryValue = 4;
    uint16_t lassoValue = 8;
    bool integerIndices = true;
    int unAssignedIndex = -1;
    int immutableIndex = -2;
    uint16_t maximumMaskValue = 32768;
    int maxIterations = 2000;
    int iterationCount = 0;
    // Subject, background, boundary, unclassified, lasso, other.
    int labelTally[6] = {0, 0, 0, 0, 0, 0};
    int changeCount = 0;
    int boundaryCount = 0;
    bool keepFrozenLabels = true;
    float fragmentFraction = 0.01f;
    float fragmentFractionDefault = 0.01f;
    float lassoPixelThreshold = 0.025f;
    float minimumLassoThreshold = 0.001f;
    float lassoSpread = 0.25f;
    float lassoSpreadLow = 0.05f;
    float lassoSpreadHigh = 0.5f;
    bool keepLargestRegion = true;
    float sourceMinimum[3] = {0.0f, 0.0f, 0.0f};
    float sourceMaximum[3] = {1.0f, 1.0f, 1.0f};
    int outlinePointStep = 50;
    int maxOutlinePoints = 5000;
    float cornerAngle = 10.0f;
    float maxPointStepFactor = 5.0f;
    uint16_t visitedMarker = 8000;
    uint16_t outlineMarker = 16000;
    uint16_t pointMarker = 32768;
    uint16_t borderExitMarker = 24000;
    std::vector<Point> outlinePoints;
    int workVariableCount = 4;
    int counterCount = 12;
    bool edgeBandEnabled = false;
    int edgeBandInside = 0;
    int edgeBandOutside = 3;
    int edgeBandLimit = 21;
    // The largest edge shift (in pixels) a run accepts; larger values are held to it.
    float edgeShiftLimit = 50.0f;
    // Whether the last segmentRegion ran on the processor after a failed device run.
    bool processorRetry = false;

    BFImageBufferPtr sourceImage;
    BFImageBufferPtr workingSource;
    BFImageBufferPtr classmap;
    BFImageBufferPtr frozenClassmap;
    BFImageBufferPtr classmapBackup;
    BFImageBufferPtr subjectIndices;
    BFImageBufferPtr backgroundIndices;
    BFImageBufferPtr workVariableBuffer;
    BFImageBufferPtr counterBuffer;
    BFImageBufferPtr outlineImage;
    BFImageBufferPtr maskCopy;
    BFImageBufferPtr brushMap;
    GPImagePtr deviceWorkingSource;
    GPImagePtr deviceClassmap;
    GPImagePtr deviceFrozenClassmap;
    GPImagePtr deviceClassmapBackup;
    GPImagePtr deviceSubjectIndices;
    GPImagePtr deviceBackgroundIndices;
    GPImagePtr deviceMask;
    GPImagePtr deviceWorkVariables;
    GPImagePtr deviceCounters;

private:
    struct PassTiles;
    // SegRef_refine's choice of driver.
    bool refineByMethod();
    // Prepares the parts of the area the passes of a driver visit (see PassTiles).
    void startPasses(bool skipping, BFImageBufferPtr const& indices);
    // Calls visit(x, y) for the pixels of one colour the pass covers; visit
    // returns 1 for a change and 2 for a boundary visit (or both). The
    // totals of both.
    template <typename Visit>
    std::pair<long long, long long> forEachSquare(IntRect const& p, bool white, int threads, Visit visit);

    // Whether the working source (or classmap) is present with that sample
    // size: the host image on a run given host images, else the device one.
    bool hasHostOrDevice(BFImageBufferPtr const& host, GPImagePtr const& image, int bytes) const;
    bool abortRequested(int counter) const;
    int abortInterval() const { return abortCheckInterval < 1 ? 1 : abortCheckInterval; }
    // A one-channel image over area with the given organisation and sample
    // size; empty (no exception) when it cannot be allocated.
    static BFImageBufferPtr newPlane(PixelOrganization const& organization, IntRect const& area, int bytes);
    // The classmap's copy that the band steps and the fractional passes
    // write or restore from; false with code 41 (device) or 9.
    bool backupClassmap();
    // The device drivers' preconditions and their refinement preparation.
    bool deviceDriverReady();
    // The census on the device: presence flags in the order of labelTally.
    bool count_up_device(int* counts);
    // Leaves device mode and drops every device image.
    void releaseDeviceImages();
    float distanceWeight() const { return beta / beta_o; }
    float const* colourWeights() const { return useLABWeighting ? weightsLAB : weightsRGB; }

    std::shared_ptr<PassTiles> passTiles_;
};
