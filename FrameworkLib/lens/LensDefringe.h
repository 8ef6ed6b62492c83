#pragma once

#include "IntRect.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

class BFImageBuffer;

// Removes coloured fringes along high-contrast edges: a Sobel edge mask,
// widened by a Gaussian-weighted dilation of the working radius, lowers the
// chroma of the pixels under it whose hue lies in one of the selected ranges,
// optionally more towards the image corners. Lightness and hue stay; only
// pixels under the mask are touched, so values above 1 pass through.
//
// One engine processes one tile at a time; concurrent tiles need their own.
class LensDefringe
{
public:
    LensDefringe();

    // Ranges and defaults of the settings.
    float sensitivityMin = 0, sensitivityMax = 1, sensitivityDefault = 0.2f;
    float thresholdMin = 0.1f, thresholdMax = 1.0f;
    // Tuning constants every block carries beside the ranges; this engine
    // derives its edge mask and weights without them.
    float engineScale = 0.1f;
    float minimumRadius = 0.5f;
    float sizeMin = 1, sizeMax = 10, sizeDefault = 3;
    float saturationMin = 0, saturationMax = 1, saturationDefault = 0.2f;
    float radialWeightMin = 0, radialWeightMax = 1, radialWeightDefault = 0;
    float engineLimit = 11;

    static constexpr int kStandardColors = 6;
    QStringList standardColorNames;
    float standardLightness[kStandardColors] = {0.5f, 0.8f, 0.6f, 0.8f, 0.6f, 0.97f};
    float standardChroma[kStandardColors] = {0.8f, 0.8f, 0.8f, 0.5f, 0.7f, 0.97f};
    float standardHue[kStandardColors] = {315, 132, 26, 214, 55, 98};
    float standardHueRange[kStandardColors] = {60, 60, 60, 60, 60, 60};

    // The larger of 1000 and engineLimit, truncated; and the engine's step.
    int engineCount = 1000;
    int engineStep = 1;
    // Zones of a render's working split; none until a render asks for them.
    int zoneCount = 0;

    // The squared Sobel magnitude an edge must exceed.
    float threshold = 0;
    float saturation = 0;
    float radialExtent = 0.75f;
    float radialWeight = 0.1f;
    int edgeChannel = 1;
    // The working radius of the edge mask, in output pixels.
    float radius = 1;

    void SetSensitivity(float sensitivity);
    // Radial weight, saturation, sensitivity and the active colour entries
    // of the defringe settings' JSON form.
    bool LoadSettings(const QJsonObject& settings);
    // A hue range in degrees: full effect over two thirds of the range
    // around hue + hueShift, none beyond half the range.
    void AddColor(float hue, float hueShift, float hueRange);
    int colorCount() const { return int(colors.size()); }
    // 1 inside the selected ranges, falling to 0 at their ends; 1 for every
    // hue when no range is selected. Hue in radians.
    float hueMembership(float hue) const;

    // The side of the dilation kernel for the working radius (always odd).
    int KernelSide() const;
    // Half the kernel plus the Sobel's own pixel: how far outside the output
    // the input must reach for a tile to equal the whole image.
    int Margin() const;
    int MaximumMargin() const;
    static float DefaultMaximumMargin();

    // Writes every pixel of output's area from input (three colour channels
    // and an optional alpha; float samples, or 2-byte samples over the
    // buffer's own maximum). imageArea is the whole image, whose middle
    // centres the radial weighting. False for other samples; output is then
    // a copy of the input where they overlap.
    bool Process(const BFImageBuffer& input, const IntRect& imageArea, BFImageBuffer& output) const;

    // The edge mask of output's area: 1 on an edge, the kernel weight
    // exp(-d^2 / (2 radius^2)) of the nearest edge within the kernel square,
    // 0 beyond. Found in two one-dimensional passes.
    std::vector<float> EdgeMask(const BFImageBuffer& input, const IntRect& area) const;

    // The display colour of a standard colour, held to 0..255.
    void StandardColorSwatch(int index, unsigned char& red, unsigned char& green, unsigned char& blue,
                             float hueShift) const;

private:
    template <typename In, typename Out>
    void processRows(const BFImageBuffer& input, const IntRect& imageArea, BFImageBuffer& output,
                     const std::vector<float>& mask) const;

    struct HueRange
    {
        float centre;
        float range;
    };
    std::vector<HueRange> colors;
};
