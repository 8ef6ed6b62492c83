#pragma once

#include "BFImageBuffer.h"
#include "ColorSpaceConversion.h"
#include "GradientNoiseFilter.h"
#include "ImagingAlgorithm.h"
#include "IntRect.h"
#include "LaplacianDMZFilter.h"
#include "NoiseReductionParameters.h"
#include "NoiseReductionSettings.h"

#include <cstdlib>

class ImageMediaItem;
class MediaParams;

// Removes sensor noise from a demosaiced raw raster while it is still in the
// camera's linear RGB, with the camera's noise model: Laplacian-pyramid
// passes of the directional median zone filter on the camera values
// (luminance) and on their LCC form (chroma), then hot-pixel repair and added
// fine grain in RLSE codes, and back to the raster's own 16-bit samples, in
// place. Rasters the run does not apply to are left alone (true). The raster
// is written only at the very end, so a failed run leaves it as it was.
class CameraDenoise : public ImagingAlgorithm
{
public:
    CameraDenoise();
    ~CameraDenoise() override;

    // Whether a run on image would return at once without touching it: a
    // flagged raster, or an edit whose noise reduction is the manual one.
    static bool leavesAlone(ImageMediaItem const& item, MediaParams const& parameters, BFImageBuffer const& image);
    // The run; the third argument is not used. rasterArea is the area of the
    // raster being denoised (against the item's full size it gives the scale).
    bool denoise_image(ImageMediaItem const& item, MediaParams const& parameters, int, IntRect const& rasterArea,
                       IntRect const& outputArea, BFImageBufferPtr const& image, int threads, bool useGpu);
    // CFnr, the settings and the ISO, the scale; false when noise reduction
    // does not apply.
    bool prepare_run(ImageMediaItem const& item, MediaParams const& parameters, int, IntRect const& rasterArea);
    bool load_noise_parameters(ImageMediaItem const& item, MediaParams const& parameters);
    float set_scale_factor(IntRect const& smaller, IntRect const& larger);
    // Pyramid levels for the current scale and shorter side; 0 when the
    // coarsest level would be below minTopLevelSize.
    int pyramid_depth(int pyramidLevels) const;
    bool prepare_float_image(BFImageBufferPtr const& image);
    bool finish_image(BFImageBufferPtr const& image);
    bool hot_pixel_stage(BFImageBuffer& image, NoiseReductionSettings const& settings);
    // The same on the device input image (RLSE codes).
    bool hot_pixel_stage_gpu(NoiseReductionSettings const& settings);

    // ---- Pyramid passes
    void select_stages(int lumaRequest, int lumaInChromaRequest, int chromaRequest,
                       NoiseReductionSettings const& settings);
    bool run_dmz_stages(BFImageBufferPtr& work, BFImageBufferPtr& spare, int threads,
                        NoiseReductionSettings const& settings);
    bool laplacian_dmz_rgb(BFImageBufferPtr& work, BFImageBufferPtr& spare, CameraNoiseRecord const& camera,
                           int threads, float iso, NoiseReductionSettings const& settings);
    bool laplacian_dmz_lcc(BFImageBufferPtr& work, BFImageBufferPtr& spare, CameraNoiseRecord const& camera,
                           int threads, float iso, NoiseReductionSettings const& settings);

    // ---- Single-stage entry points: one pyramid pass on the camera values
    // (written back with the excursion limit) or on their RLSE codes, in
    // place; true without touching the image when noise reduction does not
    // apply.
    bool denoise_laplacian_dmz(ImageMediaItem const& item, MediaParams const& parameters, int,
                               IntRect const& rasterArea, IntRect const&, BFImageBufferPtr const& image, int threads);
    bool denoise_laplacian_dmz_rlse(ImageMediaItem const& item, MediaParams const& parameters, int,
                                    IntRect const& rasterArea, IntRect const&, BFImageBufferPtr const& image,
                                    int threads);
    bool laplacian_dmz_camera(BFImageBufferPtr const& image, CameraNoiseRecord const& camera, int threads,
                              float iso, NoiseReductionSettings settings);
    bool laplacian_dmz_rlse(BFImageBufferPtr const& image, CameraNoiseRecord const& camera, int threads, float iso,
                            NoiseReductionSettings settings);
    // The gradient filter between two RLSE images (or the device images),
    // with the camera's noise in RLSE codes; afterwards source holds the
    // result (the two exchange places).
    bool gradient_noise_filter(BFImageBufferPtr& source, BFImageBufferPtr& destination,
                               CameraNoiseRecord const& camera, int threads, float iso,
                               NoiseReductionSettings const& settings);
    bool update_min_side(BFImageBuffer const* image);
    int set_min_side(IntRect const& area);
    static bool is_half_size(int full, int half) { return std::abs(2 * half - full) <= 1; }
    static bool is_half_size(IntRect const& full, IntRect const& half)
    {
        return is_half_size(full.Width(), half.Width()) && is_half_size(full.Height(), half.Height());
    }

    bool prepare() override { return true; }
    void updateMargin() override {}

    // Limits the object's own thread count; 0 means the default.
    void set_thread_count(int n);

    // ---- Camera-space conversions, in place. Floors: when Ro is above 10
    // all three become 10; they are then truncated to integers.
    bool camera_to_rlse(BFImageBuffer& image, float ro, float go, float bo);
    bool camera_to_lcc(BFImageBuffer& image, float ro, float go, float bo);
    bool lcc_to_rgb(BFImageBuffer& image);
    bool rlse_to_camera(BFImageBuffer& image);
    static void limitFloors(float ro, float go, float bo, int floors[3]);
    // The same on the device input image, in place, on the run's device.
    bool camera_to_rlse_gpu(float ro, float go, float bo);
    bool camera_to_lcc_gpu(float ro, float go, float bo);
    template <class Transfer>
    bool convertCameraOnDevice(float ro, float go, float bo);
    bool lcc_to_rgb_gpu();
    bool rlse_to_camera_gpu();
    // Between 16-bit and float device images of one area.
    bool short_to_float_gpu(GPImagePtr const& source, GPImagePtr const& destination);
    bool float_to_short_gpu(GPImagePtr const& source, GPImagePtr const& destination);
    // 16-bit to float (unscaled) and float to 16-bit (clamped to
    // [0, maxValue], truncated); false for other pairs or differing layouts.
    bool convert_pixels(BFImageBuffer const& input, BFImageBuffer& output, int maxValue);

    // ---- Fine grain: blue noise added to every channel of an RLSE image.
    bool add_blue_noise(BFImageBuffer& image, NoiseReductionSettings const& settings);
    bool Add_Blue_Noise_Cpu(BFImageBuffer& image, float multiplier, float intensitySigma, float spatialSigma);
    // The same grain added to the device input image.
    bool Add_Blue_Noise_Gpu(float multiplier, float intensitySigma, float spatialSigma);
    // The uniform field (one float channel, seed 117) around the offset of
    // exposure 0.16: (U - 0.5) x multiplier x intensity x 3 + offset.
    BFImageBufferPtr make_noise_field(IntRect const& area, float multiplier, float intensitySigma);

    ColorSpaceConversion* colorConversion;
    LaplacianDMZFilter dmzFilter;
    GradientNoiseFilter2D gradientFilter;
    NoiseReductionParameters noiseParameters;
    float iso = 0.0f;
    float scaleFactor = 1.0f;
    float cameraMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float inverseCameraMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool applyMatrix = false;
    int lumaPasses = 1;
    int chromaPasses = 2;
    bool doLuma = false;
    bool doChroma = false;
    bool doSmoothing = false;
    bool doFineGrain = false;
    bool doHotPixels = false;
    float stageThreshold = 0.0001f;
    float lumaDivisor = 2.0f;
    float offsetSnr = 0.05f;
    float dmzStrength = 0.0f;
    float scaledLumaStrength = 0.0f;
    int Ro = 0;
    int Go = 0;
    int Bo = 0;
    int maxChannelValue = 0;
    int minSide = 0;
    int minTopLevelSize = 7;
    float slopeBias = -0.18f;
    float scaledBlueNoiseSigma = 1.0f;
    float blueNoiseMinSigma = 1.0f;
    // The device input was converted from 16 bits by this run; the 16-bit
    // device image waits for the result meanwhile.
    bool inputWas16Bit = false;
    GPImagePtr savedDeviceImage;
    bool inRlse = false;
    BFImageBufferPtr workImage;
    BFImageBufferPtr spareImage;

private:
    // The matrix step before the encoding; the image becomes camera RGB
    // after the matrix (1105).
    bool applyCameraMatrix(BFImageBuffer& image);
    // The run's start and end on the device: the raster uploaded (unless
    // device images were handed in), a float copy of a 16-bit input and a
    // second float image for the passes; at the end the 16-bit samples and
    // the download, through a temporary so a failed copy leaves the raster.
    bool prepare_float_image_gpu(BFImageBufferPtr const& image);
    bool tagDeviceInput(int maxValue);
    bool finish_image_gpu(BFImageBufferPtr const& image);
    // The pyramid settings shared by the passes.
    void preparePyramid(char const* name, int threads);
    // The camera's noise model in camera code values at the run's ISO.
    void loadNoiseModel(CameraNoiseRecord const& camera, float iso);
    // The two images of the pyramid passes: work and spare on the host, the
    // device input and output in device mode.
    bool hasPassImages(BFImageBufferPtr const& work, BFImageBufferPtr const& spare) const;
    int passMinSide(BFImageBufferPtr const& image) const;
    bool setPassImages(BFImageBufferPtr const& work, BFImageBufferPtr const& spare);
    void swapPassImages(BFImageBufferPtr& work, BFImageBufferPtr& spare);
    // Whether the settings and the scale ask for grain (sets scaledBlueNoiseSigma).
    bool grainApplies(NoiseReductionSettings const& settings);
    // The uniform grain field of the area and its Gaussian blur.
    bool grainField(IntRect const& area, float multiplier, float intensitySigma, float spatialSigma,
                    BFImageBufferPtr& noise, BFImageBufferPtr& smooth);
    // The hot-pixel stage's noise model, strength and repair settings.
    void prepareHotPixelRepair(NoiseReductionSettings const& settings);
    // The settings shared by the single-stage passes.
    void prepareSingleStage(NoiseReductionSettings const& settings, int threads);
};
