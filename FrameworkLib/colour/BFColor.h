#pragma once

#include "Pixel.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>

// A colour value: a colour model and four 16-bit components on 0..255
// scales (HSB hue 0..359), as colour controls hold it and edit parameters
// write it ("RGB: 255 132 0 "). Conversions between models go through one
// process-wide hook.
class BFColor
{
public:
    enum Model { RGB = 0, HSB = 1, CMYK = 2, Lab = 3, Gray = 4 };

    // Writes the components of one model converted into another.
    using ConvertHook = void (*)(int sourceModel, const int16_t* source, int targetModel, int16_t* target);
    // Starts as sameModelConvert, which the application installs as well.
    static ConvertHook convertHook;
    // Copies the four components when the models are equal, converts
    // between RGB, HSB and Gray and from CMYK to RGB otherwise; other pairs
    // (Lab, RGB to CMYK) give zeros.
    static void sameModelConvert(int sourceModel, const int16_t* source, int targetModel, int16_t* target);

    // RGB 192, 192, 192.
    BFColor();
    BFColor(int model, int c0, int c1, int c2, int c3 = 0);
    explicit BFColor(const QColor& color);

    int model() const { return m_model; }
    int componentCount() const;
    int component(int index) const { return m_components[size_t(index)]; }

    BFColor& setRGB(int red, int green, int blue);
    BFColor& setRGB(unsigned char red, unsigned char green, unsigned char blue);
    BFColor& setRGB(unsigned short red, unsigned short green, unsigned short blue);
    // Each trunc(clamp(v, 0, 1) × 255).
    BFColor& setRGB(float red, float green, float blue);

    // Through the hook; the low 8 bits of each component.
    void getRGB(unsigned char& red, unsigned char& green, unsigned char& blue) const;
    void getRGB(double& red, double& green, double& blue) const;
    void getRGB(float& red, float& green, float& blue) const;
    void getComponents(int model, unsigned char out[4]) const;
    void getComponents(int model, double out[4]) const;
    QColor toQColor() const;

    // Into the pixel's model: the colour samples from the components (/255
    // for float and double, 0..32768 rounded for 16-bit; 8-bit pixels step
    // over an alpha sample that comes first).
    void toPixel(Pixel<float>& pixel) const;
    void toPixel(Pixel<double>& pixel) const;
    void toPixel(Pixel<unsigned short>& pixel) const;
    void toPixel(Pixel<unsigned char>& pixel) const;
    void toPixelRaw(Pixel<double>& pixel) const;
    static void convertPixel(const Pixel<double>& from, Pixel<double>& to);
    // The components of the colour's own model divided by 255.
    std::array<float, 4> toPixel() const;

    QString toString() const;
    // Reads "RGB:", "HSB:", "CMYK:", "Lab:" or "Gray:" and the model's
    // integers; an empty text or another first word changes nothing.
    void fromString(const QString& text);
    void constrain();
    void makeContrasting();

    static double inkPercent(int value);
    static int componentFromInkPercent(double percent);
    static double percent(int value);
    static int componentFromPercent(double percent);

    bool operator==(const BFColor& other) const;
    bool operator!=(const BFColor& other) const { return !(*this == other); }

private:
    // The components converted to model through the hook (zeros where the
    // hook writes nothing).
    std::array<int16_t, 4> convertedTo(int model) const;
    template <typename T>
    void toScaledPixel(Pixel<T>& pixel, double scale) const;

    int m_model;
    std::array<int16_t, 4> m_components;
};
