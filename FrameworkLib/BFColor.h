#pragma once

#include <QString>

#include <array>

// A colour value of one colour model with up to four components on a 0..255
// scale, as colour texts write them ("RGB: 255 132 0"). Conversions between
// models go through the process-wide conversion hook, which colour
// management installs.
class BFColor
{
public:
    enum Model { RGB = 0, HSB = 1, CMYK = 2, Lab = 3, Gray = 4 };

    // Converts the components of one model into another; returns without
    // touching target when it cannot.
    using ConversionHook = void (*)(int sourceModel, const double *source, int targetModel,
                                    double *target);
    static ConversionHook conversionHook;
    // The default hook: copies when the models are equal, else leaves the
    // target unchanged.
    static void copyWhenSameModel(int sourceModel, const double *source, int targetModel,
                                  double *target);

    // RGB 192, 192, 192.
    BFColor();
    BFColor(int model, double c0, double c1, double c2, double c3 = 0.0);

    int model() const { return m_model; }
    int componentCount() const;
    double component(int index) const { return m_components[index]; }

    // Parses "RGB:", "HSB:", "CMYK:", "Lab:" or "Gray:" followed by numbers
    // separated by blanks; leaves the colour unchanged for an empty text, any
    // other prefix or too few numbers.
    void fromString(const QString &text);
    QString toString() const;

    // The components of the colour's own model divided by 255.
    std::array<float, 4> toPixel() const;
    // The colour as RGB, each component divided by 255.
    std::array<float, 3> toRgbFloats() const;
    // An RGB colour: each value clamped to [0, 1], times 255, truncated.
    void setRgbFloats(float red, float green, float blue);

    bool operator==(const BFColor &other) const;
    bool operator!=(const BFColor &other) const { return !(*this == other); }

private:
    int m_model;
    std::array<double, 4> m_components;
};
