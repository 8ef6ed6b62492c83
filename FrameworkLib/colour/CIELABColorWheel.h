#pragma once

#include "BFImageBuffer.h"
#include "FloatTable.h"

#include <QColor>
#include <QLinearGradient>

// The hue visuals of the colour controls: CIELAB colours of fixed chroma whose
// lightness follows a smooth curve around the hue circle (hues in radians,
// counter-clockwise from +a), shown in sRGB. One process-wide instance, built
// on first use and read-only afterwards.
class CIELABColorWheel
{
public:
    static CIELABColorWheel& instance();

    static constexpr int wheelTableSize = 4096;

    // The wheel colour at a hue (within one turn of 0 .. 2π).
    void colorForHue(unsigned char& r, unsigned char& g, unsigned char& b, float hue) const;
    // The wheel colour at the hue fraction × 2π, opaque.
    QColor qColorForHue(double fraction) const;
    // Four stops at 0, 1/3, 2/3 and 1 of a horizontal gradient through the
    // wheel colours from the start fraction to the end fraction (wrapping
    // through 0 when end < start); reversed, from end to start.
    QLinearGradient hueGradient(bool reversed, double start, double end) const;
    // A size × size 8-bit RGBA sRGB image: the wheel inside its circle (the
    // colour by angle alone), transparent grey (80, 80, 80, 0) outside; with
    // `cross` the middle row and column are drawn at zero lightness.
    BFImageBufferPtr makeColorWheel(int size, bool cross) const;
    // The same with the lightness computed per pixel from the curve without
    // its last bump.
    BFImageBufferPtr makeColorWheelDirect(int size, bool cross) const;

    void lookup(float hue, float& chroma, float& lightness) const;
    static void toBytes(unsigned char& r, unsigned char& g, unsigned char& b, float red, float green, float blue);
    // The curve itself, with or without its last bump.
    static float lightnessCurve(float hue, bool withLastBump = true);

private:
    CIELABColorWheel();
    BFImageBufferPtr wheelImage(int size, bool cross, bool direct) const;
    void colorAt(unsigned char& r, unsigned char& g, unsigned char& b, float lightness, float chroma,
                 float hue) const;

    FloatTable lightnessTable;
    FloatTable chromaTable;
};
