#pragma once

#include "ElectronicNoiseModel.h"
#include "FloatTable.h"
#include "GaussianFilterSep.h"
#include "ImagingAlgorithm.h"
#include "NoiseReductionParameters.h"
#include "SobelEdgeFilter.h"

class ColorSpaceConversion;
class ImageMediaItem;
class MediaParams;
struct BasicRenderBlock;

// Sharpening of an image's luminance detail (luminance minus its Gaussian
// blur, amplified and added to every channel in place), linear, adaptive
// (damped for large details and for details at the noise level) or AMOS
// (the adaptive form blended, on strong gradients, with a remap of the pixel
// inside its neighbourhood's range); or a Gaussian blur into a new output
// image. Works in RLSE code values; radii on a size scale 2^(size - 1)
// pixels. A default object has nothing to do and leaves every image alone.
class SharpenAndBlur : public ImagingAlgorithm
{
public:
    SharpenAndBlur();
    ~SharpenAndBlur() override;

    bool prepare() override;
    void updateMargin() override {}
    // margin when it is at least 1, else 0.
    void updateMargin(int margin) { m_margin = margin >= 1 ? margin : 0; }
    // The margin the current parameters need, and the margin area from it.
    void update_margin_from_parameters();

    // ---- Parameters
    bool set_sharpening(float amount, float radius, float radial, float detail, float noise);
    bool set_blur(float sigma);
    bool set_parameters(double amount, double radiusSize, double detail, double noise, double localRange,
                        double radial);
    bool set_blur_parameters(double size);
    float sigma_for_size(float s) const;
    float size_for_sigma(float sigma) const;
    float gained_amount_for(float amount, float size) const;
    // The sigma for a size (gain_by_radius), or size mapped linearly from
    // lo..hi onto outLo..outHi; false out of lo..hi in the linear form.
    bool map_size(float size, float lo, float hi, float outLo, float outHi, float& sigma) const;
    float to_scaled(float value) { return value / updateScaleFactor(); }

    // Single setters: the float forms clamp and store; the double forms
    // report a value out of range by false (and store what the table of
    // each says).
    float set_effective_amount(float value);
    float set_effective_radius(float value);
    float set_detail_sigma(float value);
    bool set_detail_sigma(double value);
    float set_noise_threshold(float value);
    bool set_noise_threshold(double value);
    float set_local_range_mix(float value);
    bool set_local_range_mix(double value);
    float set_radial_strength(float value);
    bool set_radial_strength(double value);
    float set_blur_sigma(float value);
    bool set_amount(double value);
    bool set_radius_size(double value);
    bool set_radius_and_amount(double radiusSize, double amount);
    bool set_blur_amount(double value);
    bool set_blur_size(double value);

    // The basic panel's entry: run over the block's image and areas.
    bool run_for_block(ImageMediaItem const& item, BasicRenderBlock const& block, bool useDevice);
    // The areas: the input image area, the input area, the output image area
    // and the processing area. True without a change when there is nothing
    // to do; the image comes back in its own encoding.
    bool run(ImageMediaItem const& item, MediaParams const& params, IntRect const& inputImageArea,
             IntRect const& inputArea, IntRect const& outputImageArea, IntRect const& processing,
             BFImageBufferPtr image, bool useDevice, GPImagePtr devIn, GPImagePtr devOut);
    // The run over image alone, all areas its own but the processing area.
    bool run(BFImageBufferPtr image, IntRect const& processing);
    bool prepare_run(ImageMediaItem const& item, MediaParams const& params, IntRect const& inputImageArea,
                     IntRect const& inputArea, IntRect const& outputImageArea, IntRect const& processing,
                     BFImageBufferPtr const& image);
    bool process();
    bool run_Cpu();
    bool prepare_filters();
    void update_derived_parameters();
    // The camera noise model of the item when noise reduction is on and the
    // noise threshold is set; noise_model_active tells whether it is used.
    bool setup_noise_model(ImageMediaItem const& item, MediaParams const& params);
    bool load_noise_model(ImageMediaItem const& item, MediaParams const& params);

    // ---- Input and working encoding
    // 0 none, 1 a host image uploaded to a device, 2 a host image, 3 a
    // device image read back to the host, 4 device images.
    bool select_input(BFImageBufferPtr& image, GPImagePtr& devIn, GPImagePtr& devOut, bool useDevice);
    bool bind_device_images(BFImageBufferPtr const& image, GPImagePtr& devIn, GPImagePtr& devOut);
    bool to_working_encoding(BFImageBuffer& image);
    bool from_working_encoding(BFImageBuffer& image);
    bool RLSE_to_psuedo_rendered(BFImageBuffer& image);
    bool psuedo_rendered_to_RLSE(BFImageBuffer& image);
    bool run_on_device();

    // ---- Signals (over the image's area, so every blurred sample has its
    // neighbours)
    static float tableStep(FloatTable const& table);
    bool build_rlse_offset_table();
    bool calc_luminance_signal();
    bool blur_luminance();
    bool calc_sobel_gradient();
    // The luminance gradient with the derivative of the radius kernel, in
    // stops per kernel width, into gradient_image.
    bool calc_gradient_magnitude_variable();

    // ---- Operators over the processing area, channels held to lo..hi
    bool apply_Cpu_linear_sharpening(float lo, float hi);
    bool apply_Cpu_adaptive_sharpening(float lo, float hi);
    bool apply_Cpu_AMOS_sharpening(float lo, float hi);
    bool apply_Cpu_blur();
    // The shared factors of one pixel.
    float radial_weight(int x, int y) const;
    float detail_weight(float d) const;
    float noise_coring(float d, float variance) const;
    // The noise variance at a pixel's channel values: the camera model's
    // when it is active, else the fixed noise floor's.
    float noise_variance(float const* channels) const;
    float logistic(double t) const;

    ColorSpaceConversion* csc = nullptr;
    float code_values_per_stop = 1000.0f;
    float amount = 0.0f;
    float radius_size = 0.0f;
    float gained_amount = 0.0f;
    float radius_full = 0.0f;
    float blur_amount = 0.0f;
    float blur_size = 1.0f;
    float blur_sigma_full = 0.0f;
    float effective_amount = 0.0f;
    float effective_radius = 1.0f;
    float detail_sigma = 1.0f;
    float noise_threshold = 0.0f;
    float local_range_mix = 0.0f;
    float radial_strength = 0.0f;
    float blur_sigma = 1.0f;
    float threshold = 0.001f;
    float min_radius = 0.5f;
    float kernel_extent = 6.0f;
    bool detail_weight_on = false, noise_on = false, radial_on = false, local_range_on = false;
    int mode = 0;
    IntRect radial_rect;
    float radial_centre[2] = {0.0f, 0.0f};
    float radial_diagonal = 0.0f, radial_diagonal_squared = 0.0f;
    float detail_mean = 0.0f;
    float noise_floor_stops = 0.1f;
    int sobel_window = 3;
    int sobel_sample_bytes = 4;
    bool rlse_offset_enabled = true;
    int rlse_offset_table_size = 65536;
    float rlse_linear_offset = 0.005f;
    FloatTable rlse_offset_table;
    int input_kind = 0;
    int input_color_model = 0;
    float iso = 0.0f;
    int window_size = 7;
    float logistic_slope = 20.0f, logistic_centre = 0.5f;
    float logistic_offset = 0.0f, logistic_scale = 1.0f;
    float luminance_weights[3] = {0.33333f, 0.33333f, 0.33333f};
    float gain_offset = 1.0f, gain_slope = -0.125f;
    bool noise_model_active = false;
    NoiseReductionParameters noise_parameters;
    ElectronicNoiseModel noise_model;
    bool dump_images = false;
    double pseudo_slope = 3000.0, pseudo_centre = 13000.0, pseudo_gamma = 3.0;
    bool pseudo_rendered = false;
    bool gain_by_radius = true;

    GaussianFilterSep radius_filter, blur_filter;
    BFImageBufferPtr radius_kernel, blur_kernel, derivative_kernel;
    SobelEdgeFilter sobel_filter;
    BFImageBufferPtr image, luminance_image, blurred_luminance_image, gradient_image, blurred_image;

private:
    // The run on a device: false, nothing of the caller's images changed,
    // when any step fails.
    bool run_with_device(BFImageBufferPtr host, GPImagePtr devIn, GPImagePtr devOut);
    // The run on the processor: a host image, or a device image read back.
    bool run_on_host(BFImageBufferPtr image, GPImagePtr devIn, GPImagePtr devOut, IntRect const& processing);
    void leave_device();
    void update_radial_centre();
    float gradient_at(int x, int y) const;
    void update_logistic();
    // body(x, y, channels) for every pixel of the processing area, rows in parallel.
    template <typename Body>
    void forPixels(Body body);
};
