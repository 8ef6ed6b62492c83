#pragma once

#include "FloatTable.h"
#include "GaussianFilterSep.h"
#include "ImagingAlgorithm.h"
#include "SobelEdgeFilter.h"

class ColorSpaceConversion;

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
    void setMarginFromKernel(int margin) { m_margin = margin >= 1 ? margin : 0; }

    // ---- Parameters
    bool set_sharpening(float amount, float radius, float radial, float detail, float noise);
    bool set_blur(float sigma);
    bool set_parameters(double amount, double radiusSize, double detail, double noise, double localRange,
                        double radial);
    bool set_blur_parameters(double size);
    float sigma_for_size(float s) const;
    float size_for_sigma(float sigma) const;

    // The run over image (1003 or 1103 float, three channels) in place:
    // true without a change when there is nothing to do.
    bool run(BFImageBufferPtr image, IntRect const& processing);
    bool prepare_run(BFImageBuffer const& image, IntRect const& processing);
    bool process();
    bool prepare_filters();
    void update_derived_parameters();

    // ---- Signals (over the image's area, so every blurred sample has its
    // neighbours)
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
    float noise_coring(float d) const;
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
    bool rlse_offset_enabled = true;
    int rlse_offset_table_size = 65536;
    float rlse_linear_offset = 0.005f;
    FloatTable rlse_offset_table;
    int input_color_model = 0;
    int window_size = 7;
    float logistic_slope = 20.0f, logistic_centre = 0.5f;
    float logistic_offset = 0.0f, logistic_scale = 1.0f;
    float luminance_weights[3] = {0.33333f, 0.33333f, 0.33333f};
    float gain_offset = 1.0f, gain_slope = -0.125f;
    bool gain_by_radius = true;
    // The scale of the image against the full image (at least 1).
    float imageScale = 1.0f;

    GaussianFilterSep radius_filter, blur_filter;
    BFImageBufferPtr radius_kernel, blur_kernel, derivative_kernel;
    SobelEdgeFilter sobel_filter;
    BFImageBufferPtr image, luminance_image, blurred_luminance_image, gradient_image, blurred_image;

private:
    bool to_working_encoding();
    bool from_working_encoding();
    void update_radial_centre();
    void update_logistic();
    // body(x, y, channels) for every pixel of the processing area, rows in parallel.
    template <typename Body>
    void forPixels(Body body);
};
