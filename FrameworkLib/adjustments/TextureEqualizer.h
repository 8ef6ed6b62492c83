#pragma once

#include "GaussianFilterSep.h"
#include "ImagingAlgorithm.h"

class ColorSpaceConversion;
class ImageMediaItem;
struct BasicRenderBlock;

// Raises or lowers the texture of an image in RLSE code values: its
// luminance split by four Gaussian blurs of decreasing size into a low-pass
// part, three bands and a high-pass residual, and the bands, weighted by
// their amounts, added to every channel in place. In the adaptive mode each
// band's amount fades with the band's own amplitude, so strong structures
// change less than fine texture. Sizes are on a scale 2^(size - 1) pixels.
class TextureEqualizer : public ImagingAlgorithm
{
public:
    static constexpr int kBands = 3;
    static constexpr int kLevels = kBands + 1;

    TextureEqualizer();
    ~TextureEqualizer() override;

    bool prepare() override;
    void updateMargin() override {}
    // margin when it is at least 0, else 0, and the margin area from it.
    void updateMargin(int margin);

    bool set_parameters(double amount0, double amount1, double amount2, double size0, double size1, double size2,
                        double size3, double weightSigma);
    bool set_weight_sigma(double value);
    bool set_level_size(int level, double size);
    bool set_last_level_size(float size);
    bool set_band_amount(int band, double amount);
    // The effective amount of a band (0 for a bad index) and its setter,
    // held to -1..2; false for a bad index or a value out of range.
    float band_gain_at(int band) const;
    bool set_band_gain(int band, float gain);
    // The sigma of a level (-1 for a bad index) and its setter, held to
    // 0.5..512; false for a bad index or a value out of range.
    float level_sigma_at(int level) const;
    bool set_level_sigma(int level, float sigma);
    bool set_last_level_sigma(float sigma);
    bool sizes_decreasing() const;
    bool sigmas_decreasing() const;
    // The sigma of a size: 2^(size - 1) on the logarithmic scale, else
    // linear from 0.5 at 0 to 512 at 10 (false outside 0..10).
    bool size_to_sigma(double size, float& sigma) const;
    float sigma_for_size(float size) const;
    float size_for_sigma(float sigma) const;
    float gained_amount(float size, float amount) const;
    // Values at the current scale: through a fresh scale factor, through the
    // stored one, and a sigma's size-dependent gain (0 on a linear size scale).
    float to_scaled(float value);
    float to_current_scale(float value) const;
    float gained_sigma_at_scale(float sigma) const;
    void clear_parameters();
    bool update_derived_parameters();
    void update_active_bands();
    bool update_margin_from_sigmas();
    bool prepare_filters();

    // The basic panel's entry: takes the block's four areas, unless the
    // block's image is flagged or the areas do not nest. Always true.
    bool set_render_areas(ImageMediaItem item, BasicRenderBlock const& block);
    // The run over image (three float channels of RLSE codes) in place.
    bool run(BFImageBufferPtr image, IntRect const& processing);
    // The run over the image and processing area set before (by the run
    // above, else the base's input image), or in device
    // mode over the device images: the device input is textured into the
    // device output. A failed device run falls back to the host input image
    // when the object has one (set, then uploaded).
    bool run();
    bool run_Cpu();
    // Steps after the decomposition: the texture of the bands of the last
    // decomposition added to the image, as the mode says (mode 2 adds
    // nothing and is false), and the "output" dump.
    bool apply_texture();
    bool run_on_device();
    bool calc_luminance_signal();
    bool decompose_bands();
    bool apply_Cpu_linear_Texture();
    bool apply_Cpu_adaptive_Texture();
    // The luminance gradient at the scale of a band.
    bool calc_gradient_magnitude(int band);

    ColorSpaceConversion* csc = nullptr;
    float code_values_per_stop = 1000.0f;
    float level_size[kLevels] = {};
    float band_amount[kBands] = {};
    float level_sigma_full[kLevels] = {};
    float band_amount_gained[kBands] = {};
    int band_count = kBands;
    bool band_active[kBands] = {};
    float band_gain[kBands] = {};
    int level_count = kLevels;
    float level_sigma[kLevels] = {0.5f, 0.5f, 0.5f, 0.5f};
    int first_band = 0, last_band = 0;
    float band_sensitivity[kBands] = {200.0f, 200.0f, 200.0f};
    float weight_sigma = 1.0f;
    float kernel_extent = 6.0f;
    int texture_mode = 0;
    float weight_mean = 0.0f;
    int min_kernel_size = 3;
    float luminance_weights[3] = {0.33333f, 0.33333f, 0.33333f};
    float gain_offset = 1.0f, gain_slope = -0.01f;
    bool logarithmic_sizes = true;
    bool gradients_enabled = false;

    GaussianFilterSep level_filters[kLevels];
    BFImageBufferPtr image, luminance_image, lowpass_image, residual_image;
    BFImageBufferPtr band_images[kBands];
    BFImageBufferPtr gradient_images[kBands];
    BFImageBufferPtr derivative_kernels[kBands];

private:
    static bool usable(BFImageBufferPtr const& input);
    BFImageBufferPtr blur_level(int level);
    BFImageBufferPtr plane() const;
    // body(x, y) over the image's whole area or the processing area, rows in parallel.
    template <typename Body>
    void forRows(IntRect const& area, Body body);
};
