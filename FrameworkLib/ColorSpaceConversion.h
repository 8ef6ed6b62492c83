#pragma once

// Conversions between the program's colour spaces for single colours.
// Stateless; one process-wide instance.
class ColorSpaceConversion
{
public:
    static ColorSpaceConversion &instance();

    // Encoded ProPhoto RGB (0..1 each) to CIE LCh under D50: lightness
    // 0..100, chroma, hue in radians 0..2π.
    void ProPhotoToLCH(const float rgb[3], float &lightness, float &chroma, float &hue) const;
    // CIE LCh under D50 to encoded sRGB, each clamped to 0..1.
    void LCHToSRGB(float lightness, float chroma, float hue, float rgb[3]) const;

private:
    ColorSpaceConversion() = default;
};
