#pragma once

#include "FunctionTable.h"
#include "SpatialFilter2D.h"

#include <QList>
#include <QVariant>

#include <functional>
#include <memory>

class LaplacianPedestalFilter;

class ColorSpaceConversion;

// Shadow and highlight tone scaling: the blacks, shadows, highlights and
// whites factors and the overall range factor become a tone-scale curve over
// RLSE code values, with adaptive saturation, texture and desaturation tables
// beside it, and the curve is applied in place to a three-channel float image
// (linear ProPhoto, or RLSE) through its luminance and two chroma signals.
// With the pedestal on, the curve maps a multi-scale smooth base of the
// luminance and the texture above that base is added back amplified.
//
// Use: set_zone_factors, set_dynamic, update_tables, set_image,
// set_analysis_area, set_scale, apply_tone_scale. One object serves one
// thread; parameters persist between runs.
class SHtonescale : public SpatialFilter2D
{
public:
    SHtonescale();
    ~SHtonescale() override;

    void reset_parameters();
    void set_analysis_area(IntRect const& area);
    void set_desaturation_shift(float shift) { desaturationShift = shift; }
    // At least 1; a value that is not finite counts as 1.
    void set_scale(float value);

    // ---- Curve
    // Four positive factors, 1 neutral: above 1 brightens the zone.
    void set_zone_factors(float blackFactor, float shadowFactor, float highlightFactor, float whiteFactor);
    void set_dynamic(float value);
    bool update_tables();
    bool build_TSC();
    bool build_Dynamic(bool blend);
    bool build_slope_table();
    // Scale s of the exponential zone curve through (0, 0) and (d, target);
    // the knee is written to knee.
    double solve_exponential_scale(double d, double o, double& knee) const;
    // The zone curve c(t) of an anchor distance d and offset o with a linear
    // mix m: m * (target / d) * t plus (1 - m) times the exponential part.
    struct ZoneCurve
    {
        double d = 0.0, target = 0.0, s = 0.0, amplitude = 0.0, mix = 0.0;
        double exponential(double t) const;
        double operator()(double t) const;
    };
    ZoneCurve zone_curve(double d, double o, double mix) const;
    void clamp_parameters();
    void update_targets();
    void decide_tsc_mode();

    // ---- Saturation, texture and desaturation tables
    bool build_ASR_ATA_tables();
    bool build_desaturation_table();

    // ---- Zone weights and factors
    void get_base_zone_weights(float& w0, float& w1, float& w2, float& w3) const;
    void set_zone_weights(float w0, float w1, float w2, float w3);
    void scale_zone_offsets(float black, float shadow, float highlight, float white);
    void get_zone_factors(float& black, float& shadow, float& highlight, float& white) const;
    void clear_zone_offsets();
    void reset_black_mix() { blackMix = 1.0f; }
    // Offsets and targets from the image's percentile levels (entries 1, 5,
    // 10 and 12 of the fifteen); dynamic from those offsets at strength x.
    bool estimate_zone_offsets(float const* levels);
    bool estimate_dynamic(float const* levels, float strength);

    // ---- Run
    bool set_image(BFImageBufferPtr image);
    // The border the pedestal needs around area at scale: 2^levels + 2, or 0
    // when skipped or without the pedestal.
    int prepare_for_area(IntRect const& area, bool skip, float scale);
    bool apply_tone_scale();
    bool prepare_run();
    bool run_CPU();
    // The pedestal of the luminance image: on the device images of a device
    // run, or, with useDevice, the processor's luminance uploaded to a
    // device and the result read back; else on the processor.
    bool calc_pedestal(bool useDevice);
    // The processor run's pedestal: on a device when one takes it, else here.
    bool compute_pedestal();

    // ---- Compute device (the image handed over with setGPUImages)
    // Builds the tone kernels once on every device of the engine.
    bool precompileKernels();
    void onDeviceMode() override { precompileKernels(); }
    // The luminance and, with the pedestal, the pedestal device images over
    // the working image's area.
    bool prepare_device_images();
    bool run_GPU_without_pedestal();
    bool run_GPU_with_pedestal();
    bool gpu_stage_1ab();
    bool gpu_stage_desaturation(GPImagePtr const& lookup);
    bool gpu_stage_ATA();
    bool gpu_stage_ASR(FunctionTable const& table, GPImagePtr const& lookup);
    bool gpu_stage_post();
    // Pyramid levels for a side at a scale: halvings while the side exceeds
    // twice minimumLevelSize, at most kMaximumLevels.
    int levels_for_side(float side, int& coarsest) const;

    // ---- Pixel stages (over the work images' area)
    bool calc_luminance_adjusted_signal();
    bool apply_Desaturation();
    bool apply_TSC_without_pedestal();
    bool apply_compressive_TSC_with_pedestal();
    bool apply_expansive_TSC_with_pedestal();
    bool apply_Adaptive_Saturation();
    bool apply_Adaptive_Texture_Amplification();

    static constexpr int kMaximumLevels = 16;

    ColorSpaceConversion* colorConversion = nullptr;
    float CvPerStop = 1000.0f;
    float greyCv = 15526.068f;
    int tableLength = 7200;
    float tableMinCv = 5000.0f;
    float tableMaxCv = 24000.0f;
    float scale = 0.0f;
    int minimumLevelSize = 48;
    int numberOfLevels = 1;
    int coarsestSize = 0;
    float desaturationShift = 0.0f;
    bool wideZones = true;
    bool inputMarked = false;
    bool pedestalForMarkedInput = false;
    bool turnOffPedestal = false;
    bool usePedestal = false;
    int tscMode = 3;
    int shadowMode = 3;
    int highlightMode = 3;
    float lasLimit = 12.5f;

    // Zones (code values, distances from grey)
    float floorDistance = 0, blackDistance = 0, shadowDistance = 0;
    float highlightDistance = 0, whiteDistance = 0, ceilingDistance = 0;
    float floorCv = 0, blackAnchor = 0, shadowAnchor = 0, highlightAnchor = 0, whiteAnchor = 0, ceilingCv = 0;
    float blackOffset = 0, shadowOffset = 0, highlightOffset = 0, whiteOffset = 0;
    float blackTarget = 0, shadowTarget = 0, highlightTarget = 0, whiteTarget = 0;
    float offsetDeadZone = 0.01f;
    float blackLiftGain = 1.5f, shadowLiftGain = 1.5f, highlightRecoveryGain = 1.5f, whiteRecoveryGain = 1.5f;
    float blackPushGain = 1.0f, shadowPushGain = 1.0f, highlightPushGain = 1.0f, whitePushGain = 1.0f;
    float darkLinearMix = 0.5f, darkLinearMixExpand = 0.5f;
    float brightLinearMix = 0.5f, brightLinearMixExpand = 0.5f;
    float blackBlendStart = 0.35f;
    float whiteBlendStart = 0.75f;
    float blackMix = 1.0f, whiteMix = 1.0f;
    float minShadowSlope = 0.2f, maxShadowSlope = 5.0f;
    float minHighlightSlope = 0.2f, maxHighlightSlope = 5.0f;
    bool applyBlackDip = false;
    float blackDipDepth = 2.0f, blackDipWidth = 2.0f;
    float tscSmoothing = 0.5f;
    float dynamic = 1.0f;
    float dynamicMin = 0.5f, dynamicMax = 2.0f;
    float dynamicBand = 0.12f;
    float dynamicLinearMix = 0.5f;
    float flatSlopeMargin = 0.1f;
    float minSlopeBelow = 0, maxSlopeBelow = 0, minSlopeAbove = 0, maxSlopeAbove = 0;

    // Saturation, texture, desaturation
    float shadowSaturationExpand = 0.35f, highlightSaturationExpand = 0.35f;
    float shadowSaturationCompress = 0.5f, highlightSaturationCompress = 0.5f;
    float shadowSaturationMax = 1.25f, highlightSaturationMax = 1.25f;
    float asrSmoothing = 0.1f;
    float shadowTextureExpand = 1.0f, highlightTextureExpand = 1.0f;
    float shadowTextureCompress = 0.0f, highlightTextureCompress = 0.0f;
    float shadowTextureMax = 2.0f, highlightTextureMax = 2.0f;
    float ataSmoothing = 0.1f;
    bool shadowDesaturation = true, highlightDesaturation = false;
    float shadowDesatWidth = 4.0f, shadowDesatMinimum = 0.2f, shadowDesatLinearMix = 0.3f;
    float highlightDesatWidth = 5.0f, highlightDesatMinimum = 0.1f, highlightDesatLinearMix = 0.5f;

    // Zone estimation
    float zoneWeights[4] = {0.5f, 0.5f, 0.6f, 0.6f};
    float baseZoneWeights[4] = {0.5f, 0.5f, 0.6f, 0.6f};
    float zoneRatioLimits[4] = {2.0f, 2.0f, 0.4f, 0.4f};

    FunctionTable tscTable, slopeTable, asrTable, asrWithoutPedestalTable, ataTable, desaturationTable,
        dynamicTable;

    std::unique_ptr<LaplacianPedestalFilter> pedestalPyramid;
    BFImageBufferPtr lccImage;
    BFImageBufferPtr luminanceImage;
    BFImageBufferPtr pedestalImage;
    GPImagePtr deviceLuminance;
    GPImagePtr devicePedestal;

private:
    bool create_work_images(BFImageBuffer const& input);
    void decide_pedestal(bool marked);
    void set_zone_layout();
    bool init_table(FunctionTable& table) const;
    void dump_table(FunctionTable const& table, char const* name) const;
    bool ready_for_stages() const;
    // Chroma times the table at the source's sample, pixel by pixel.
    bool scale_chroma(FunctionTable const& table, BFImageBufferPtr const& source);
    // One row of the work images' area of the stage of the same name.
    void luminance_adjusted_row(int y);
    void scale_chroma_row(FunctionTable const& table, BFImageBuffer const& source, int y);
    void tsc_without_pedestal_row(int y);
    void tsc_with_pedestal_row(int y, bool expansive);
    // The processor's run of a plain three-channel float tile: the coding
    // into RLSE and LCC with the luminance signal in one pass, the pedestal,
    // then desaturation, tone curve, the way back to RGB with its clip and the
    // decoding in another; the same steps as the stages one after another.
    bool run_CPU_in_two_passes(bool wasLinear);
    // body(y) for every row of the work images' area, in parallel.
    void for_rows(int requestedThreads, std::function<void(int)> const& body);
    bool restore_input(BFImageBuffer& input);
    // The pedestal pyramid's smallest level size, and numberOfLevels held to
    // the levels the pyramid allows for the area.
    void limit_levels_to_pyramid(IntRect const& area);
    bool prepare_device_run();
    // One tone kernel over device images and tables, in the argument order.
    template <typename Operation>
    bool launch_tone_kernel(QList<QVariant> const& arguments);
};
