#pragma once

#include "BFImageBuffer.h"
#include "ColorSpaceConversion.h"
#include "ImagingAlgorithm.h"
#include "IntRect.h"
#include "NoiseReductionSettings.h"

// Removes sensor noise from a demosaiced raw raster while it is still in the
// camera's linear RGB, with the camera's noise model. This part holds the
// conversions between linear camera values, RLSE codes and LCC, the sample
// type conversion and the added fine grain; every CPU routine works on host
// images in place.
class CameraDenoise : public ImagingAlgorithm
{
public:
    CameraDenoise();
    ~CameraDenoise() override;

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
    // 16-bit to float (unscaled) and float to 16-bit (clamped to
    // [0, maxValue], truncated); false for other pairs or differing layouts.
    bool convert_pixels(BFImageBuffer const& input, BFImageBuffer& output, int maxValue);

    // ---- Fine grain: blue noise added to every channel of an RLSE image.
    bool add_blue_noise(BFImageBuffer& image, NoiseReductionSettings const& settings);
    bool Add_Blue_Noise_Cpu(BFImageBuffer& image, float multiplier, float intensitySigma, float spatialSigma);
    // The uniform field (one float channel, seed 117) around the offset of
    // exposure 0.16: (U - 0.5) x multiplier x intensity x 3 + offset.
    BFImageBufferPtr make_noise_field(IntRect const& area, float multiplier, float intensitySigma);

    ColorSpaceConversion* colorConversion;
    float iso = 0.0f;
    float scaleFactor = 1.0f;
    float cameraMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float inverseCameraMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool applyMatrix = false;
    int Ro = 0;
    int Go = 0;
    int Bo = 0;
    int maxChannelValue = 0;
    float slopeBias = -0.18f;
    float scaledBlueNoiseSigma = 1.0f;
    float blueNoiseMinSigma = 1.0f;
    bool inRlse = false;

private:
    // The matrix step before the encoding; the image becomes camera RGB
    // after the matrix (1105).
    bool applyCameraMatrix(BFImageBuffer& image);
    // Device forms of the conversions are not built: reported and refused.
    bool refuseDeviceStep(char const* step) const;
};
