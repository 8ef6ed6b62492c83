#pragma once

// The chroma-gamma scales that shield skin tones from vibrance, by zones of
// CIE LCh lightness, hue and chroma.
class SkinScaleTable
{
public:
    // If (L, h, ch) lies in a skin zone, sets scale to the zone's scale and
    // returns true; otherwise returns false and leaves scale unchanged. L is
    // lightness 0..100, h the hue in radians, ch the chroma.
    bool PreserveSkin(float& scale, float L, float h, float ch) const;

    float core = 0.3f;
    float close = 0.4f;
    float transition = 0.6f;
};
